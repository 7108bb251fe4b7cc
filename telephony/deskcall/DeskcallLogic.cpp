#include "DeskcallLogic.h"

#include "CallLib.h"
#include "DeskcallTipFrame.h"
#include "HostCallbacks.h"
#include "KoltTunnel.h"
#include "SessionId.h"
#include "SessionWindowMap.h"
#include "WireBytes.h"

namespace {
enum class Handling { kCallState, kLineBusy, kLineIdle };

struct CallEvent {
    uint32_t code;
    Handling handling;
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

template <class Each>
void ForEachNumber(const std::string& list, Each each) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) each(list.substr(start, end - start));
        start = end + 1;
    }
}

DeskcallTipFrame* NewSessionWindow(const wxString& session) {
    auto* window = new DeskcallTipFrame(nullptr, 1, "ConsolePan", wxDefaultPosition, wxDefaultSize,
                                        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX);
    window->SetSessionId(session);
    SessionWindowMap::Get().Register(session, window);
    return window;
}
}  // namespace

DeskcallLogic& DeskcallLogic::GetInstance() {
    static DeskcallLogic* instance = new DeskcallLogic;  // lives while the library is loaded
    return *instance;
}

CallLib* DeskcallLogic::GetCallLib() {
    static std::unique_ptr<RpcChannel> requests;
    static std::unique_ptr<CallMsgChannel> calls;
    static std::unique_ptr<CallLib> client;
    if (client) return client.get();
    KoltTunnel& tunnel = KoltTunnel::GetInstance();
    if (!tunnel.Initialized()) return nullptr;
    requests = std::make_unique<RpcChannel>(tunnel);
    calls = std::make_unique<CallMsgChannel>(tunnel);
    client = std::make_unique<CallLib>(*requests);
    client->Attach(*calls);
    client->AddLogic(this);
    return client.get();
}

void DeskcallLogic::OnRpcNotification(uint32_t, const char*, size_t) {}

void DeskcallLogic::OnCallMessage(const uint8_t* body, const std::string& trailing) {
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

void DeskcallLogic::OnCallState(const std::string& session, const std::string& numbers, const wxString& state) {
    const wxString sessionId = wxString::FromUTF8(session);
    DeskcallTipFrame* window = SessionWindowMap::Get().Find(sessionId);
    if (!window) window = NewSessionWindow(sessionId);
    ForEachNumber(numbers, [&](const std::string& number) { window->UpdateCall(wxString::FromUTF8(number), state); });
    window->StartTip();
}

void DeskcallLogic::OnLineState(const std::string&, const std::string& numbers, const std::string& session,
                                LineState state) {
    const wxString sessionId = wxString::FromUTF8(session);
    ForEachNumber(numbers, [&](const std::string& utf8) {
        const wxString number = wxString::FromUTF8(utf8);
        SessionWindowMap::Get().ForEach(number, state, sessionId);
        HostCallbacks& host = HostCallbacks::Get();
        DPXPhoneStateCallback callback = state == kLineIdle ? host.lineIdle : host.lineBusy;
        if (callback) callback(number);
    });
}

bool DeskcallLogic::MakeCall(const std::string& number) {
    CallLib* client = GetCallLib();
    if (!client || number.empty() || !RpcChannel::IsPlainArgument(number)) return false;
    return client->makeCall(number, NewSessionId()) != 0;
}

bool DeskcallLogic::ConfCall(const std::string& numbers) {
    CallLib* client = GetCallLib();
    if (!client || !RpcChannel::IsPlainArgument(numbers)) return false;
    const std::string session = NewSessionId();
    const wxString sessionId = wxString::FromUTF8(session);
    if (!SessionWindowMap::Get().Find(sessionId)) NewSessionWindow(sessionId);
    client->conferenceCall(session, numbers);
    return true;
}
