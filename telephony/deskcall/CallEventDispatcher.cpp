/*
 * Turns the body of a call message into one of two hooks that a subclass overrides: a call state
 * with its display text, or a line going idle or busy. A table maps the event code to the hook,
 * and the session and number fields are passed on as text.
 */
#include "CallEventDispatcher.h"

#include "CallMsgChannel.h"
#include "WireBytes.h"

namespace {
enum class Handling { kCallState, kLineBusy, kLineIdle };

struct CallEvent {
    uint32_t code;
    Handling handling;
    // Null for the line events, whose handling never reads it.
    const char* state;  // UTF-8 state text of a call state
};

// What each event code of the service means to the windows and lines.
const CallEvent kCallEvents[] = {
    {0x2, Handling::kCallState, "响铃中"},      {0x100, Handling::kCallState, "响铃中"},
    {0x200, Handling::kCallState, "通话中"},    {0x800, Handling::kCallState, "保持中"},
    {0x1000, Handling::kLineBusy, nullptr},     {0x8000, Handling::kCallState, "会议中"},
    {0x20000, Handling::kLineBusy, nullptr},    {0x40000, Handling::kLineIdle, nullptr},
    {0x200000, Handling::kCallState, "响铃中"},
};
}  // namespace

// `body` must hold all 136 bytes: the code, an unread word, the session at 8 and the numbers at
// 72, each field 64 bytes long. A code missing from the table is ignored.
void CallEventDispatcher::OnCallMessage(const uint8_t* body, const std::string& trailing) {
    deskcall::WireReader reader(body, kCallMessageBodySize);
    uint32_t code = 0;
    reader.Word(&code);
    const std::string session = deskcall::FieldText(body + 8, 64);
    const std::string numbers = deskcall::FieldText(body + 72, 64);
    for (const CallEvent& event : kCallEvents) {
        if (event.code != code) continue;
        switch (event.handling) {
            case Handling::kCallState: OnCallState(session, numbers, wxString::FromUTF8(event.state)); break;
            case Handling::kLineBusy: OnLineState(trailing, numbers, session, kLineBusy); break;
            case Handling::kLineIdle: OnLineState(trailing, numbers, session, kLineIdle); break;
        }
        return;
    }
}
