#pragma once
// Turns the service's call messages into updates of the call windows and
// calls of the host's line callbacks; places calls for the exports.
#include <string>

#include "CallEventDispatcher.h"

class CallLib;

class DeskcallLogic : public CallEventDispatcher {
public:
    static DeskcallLogic& GetInstance();
    DeskcallLogic(const DeskcallLogic&) = delete;
    DeskcallLogic& operator=(const DeskcallLogic&) = delete;

    /// The client, made with its channels on first use once the tunnel has
    /// its local address text; null before that.
    CallLib* GetCallLib();

    /// Places a call (UTF-8 number); false when nothing was sent.
    bool MakeCall(const std::string& number);
    /// Opens a hidden window for a new session and asks the service to join
    /// the numbers (UTF-8, ";"-separated); false when nothing was sent.
    bool ConfCall(const std::string& numbers);

protected:
    DeskcallLogic() = default;
    void OnCallState(const std::string& session, const std::string& numbers, const wxString& state) override;
    void OnLineState(const std::string& trailing, const std::string& numbers, const std::string& session,
                     LineState state) override;
};
