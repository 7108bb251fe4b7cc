#pragma once
// Turns the service's call messages into updates of the call windows and
// calls of the host's line callbacks; places calls for the exports.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <wx/string.h>

class CallLib;

class DeskcallLogic {
public:
    static DeskcallLogic& GetInstance();
    virtual ~DeskcallLogic() = default;
    DeskcallLogic(const DeskcallLogic&) = delete;
    DeskcallLogic& operator=(const DeskcallLogic&) = delete;

    /// One kind-0 call message: its 136-byte body and trailing text.
    virtual void OnCallMessage(const uint8_t* body, const std::string& trailing);
    virtual void OnKindOneMessage(const uint8_t*, const std::string&) {}
    /// A notification with text; no handler is registered, so it has no effect.
    virtual void OnRpcNotification(uint32_t id, const char* text, size_t length);

    /// The client, made with its channels on first use once the tunnel has
    /// its local address text; null before that.
    CallLib* GetCallLib();

    /// Places a call (UTF-8 number); false when nothing was sent.
    bool MakeCall(const std::string& number);
    /// Opens a hidden window for a new session and asks the service to join
    /// the numbers (UTF-8, ";"-separated); false when nothing was sent.
    bool ConfCall(const std::string& numbers);

    /// Line states a call message reports.
    enum LineState { kLineIdle = 0, kLineBusy = 1 };

protected:
    DeskcallLogic() = default;
    /// The parties of `numbers` in `session` reached `state` (a state text).
    virtual void OnCallState(const std::string& session, const std::string& numbers, const wxString& state);
    /// The lines of `numbers` became idle or busy.
    virtual void OnLineState(const std::string& trailing, const std::string& numbers, const std::string& session,
                             LineState state);
};
