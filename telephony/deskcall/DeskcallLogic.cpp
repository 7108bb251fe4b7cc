/*
 * Stands between the service's call messages, the session windows and the host. Incoming call
 * states find or open the window of their session, while line states go to the open windows and
 * then to the host's callback. Outgoing calls are checked, given a new session id and passed to
 * the one client, which exists only after the tunnel has its local address text.
 */
#include "DeskcallLogic.h"

#include <memory>

#include "CallLib.h"
#include "DeskcallTipFrame.h"
#include "HostCallbacks.h"
#include "KoltTunnel.h"
#include "SessionId.h"
#include "SessionWindowMap.h"

namespace {
// The window is registered under its session so that later messages find it. It destroys itself
// when closed, so nobody here deletes it.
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
    // Static because the tunnel keeps a bare pointer to the request channel, which must therefore
    // outlive this call.
    static std::unique_ptr<RpcChannel> requests;
    static std::unique_ptr<CallMsgChannel> calls;
    static std::unique_ptr<CallLib> client;
    if (client) return client.get();
    KoltTunnel& tunnel = KoltTunnel::GetInstance();
    // Nothing is stored on this path, so a later call tries again.
    if (!tunnel.Initialized()) return nullptr;
    requests = std::make_unique<RpcChannel>(tunnel);
    calls = std::make_unique<CallMsgChannel>(tunnel);
    client = std::make_unique<CallLib>(*requests);
    client->Attach(*calls);
    client->AddLogic(this);
    return client.get();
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
        // A state other than kLineIdle goes to the busy callback.
        DPXPhoneStateCallback callback = state == kLineIdle ? host.lineIdle : host.lineBusy;
        if (callback) callback(number);
    });
}

bool DeskcallLogic::MakeCall(const std::string& number) {
    CallLib* client = GetCallLib();
    // Empty text is tested apart because IsPlainArgument finds nothing to refuse in it.
    if (!client || number.empty() || !RpcChannel::IsPlainArgument(number)) return false;
    return client->makeCall(number, NewSessionId()) != 0;
}

bool DeskcallLogic::ConfCall(const std::string& numbers) {
    CallLib* client = GetCallLib();
    if (!client || !RpcChannel::IsPlainArgument(numbers)) return false;
    const std::string session = NewSessionId();
    const wxString sessionId = wxString::FromUTF8(session);
    // The window is registered before the request goes out, so the first state message of this
    // session finds it instead of opening a second one.
    if (!SessionWindowMap::Get().Find(sessionId)) NewSessionWindow(sessionId);
    client->conferenceCall(session, numbers);
    return true;
}
