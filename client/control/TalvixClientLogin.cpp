// The automation sign-in: credentials by mode, the login panel prepares the
// profile, the core connects, and the call waits for the outcome in a nested
// event loop while the client keeps serving its windows and other calls (the
// one nested loop in which the automation server serves them).
#include <memory>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/clntdata.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include "ATLModuleHandle.h"
#include "AppExit.h"
#include "AutomationServer.h"
#include "AutomationSignIn.h"
#include "CTalvixClient.h"
#include "ChatConfig.h"
#include "CipherKeys.h"
#include "ClientEventTypes.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "Dax_xml_Configfile.h"
#include "JabberEventTypes.h"
#include "Journal.h"
#include "SignInList.h"
#include "SingleSignOnFile.h"

using comlite::S_OK;

namespace {

enum LoginResult { kSignedIn = 0, kNotStarted = 1, kFailed = 2 };

std::string LoginUtf8(const wxString& text) {
    const wxScopedCharBuffer b = text.utf8_str();
    return std::string(b.data(), b.length());
}

/// The sign-in list of mode 1: the password argument names the key, the
/// account argument is the cipher. False when it does not decrypt or names no account.
bool DecryptSignInList(const wxString& cipher, const wxString& keyName, talvix::automation::SignInCredentials* out) {
    const CryptoPP::SecByteBlock plain = RSADecryptString(LoginUtf8(keyName), LoginUtf8(cipher));
    if (plain.empty()) return false;
    const wxString text(reinterpret_cast<const char*>(plain.data()), wxConvUTF8, plain.size());
    *out = talvix::automation::ReadSignInList(text);
    return !out->account.empty();
}

/// The password of the selected profile, in memory, where the login panel reads it.
void SetSelectedPassword(Dax_xml_Configfile* config, const wxString& password) {
    const wxString stored = password.empty() ? wxString() : LoginEncode(password);
    if (IsEncryptUserPwd()) {
        config->Selected_SetEncryptPassword(stored);
    } else {
        config->Selected_SetPassword(stored);
        config->Selected_SetIsEncodePassword("1");
    }
}

}  // namespace

/// The waiter of one sign-in: registered for its outcome while the call lasts.
class CTalvixClient::LoginRltHandle : public wxEvtHandler {
public:
    LoginRltHandle() : m_retry(this) {
        DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
        centre->Register(this, jabEVT_JABBER_CONNECTION_LOST, "LoginRltHandle", "jabEVT_JABBER_CONNECTION_LOST");
        centre->Register(this, jabEVT_JABBER_LOGIN_SUCCESS, "LoginRltHandle", "jabEVT_JABBER_LOGIN_SUCCESS");
        centre->Register(this, jabEVT_JABBER_LOGIN_ERROR, "LoginRltHandle", "jabEVT_JABBER_LOGIN_ERROR");
        for (wxEventType type : {jabEVT_JABBER_CONNECTION_LOST, jabEVT_JABBER_LOGIN_SUCCESS, jabEVT_JABBER_LOGIN_ERROR})
            Bind(wxEventTypeTag<JabberEvent>(type), &LoginRltHandle::OnOutcome, this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { EndWait(); });
    }
    ~LoginRltHandle() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

    /// Runs the client's events until the outcome arrives or the client quits.
    void Wait() {
        waiting = true;
        // The loop of the application's kind: a console program's loop
        // serves its pending calls, a GUI program's the toolkit too.
        std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
        m_loop = loop.get();
        // The automation server serves other calls in this loop, and keeps
        // this call's object until the call returns.
        const talvix::automation::AutomationServer::ServingWait serving(ATLModuleHandle::GetInstance()->Server(),
                                                                        loop.get());
        while (waiting && !AppExit::Requested()) loop->Run();
        m_loop = nullptr;
        m_retry.Stop();
    }

    bool waiting = false;
    int result = kNotStarted;

private:
    void OnOutcome(JabberEvent& event) {
        event.Skip();
        if (!waiting) return;
        result = event.GetEventType() == jabEVT_JABBER_LOGIN_SUCCESS ? kSignedIn : kFailed;
        waiting = false;
        EndWait();
    }

    // Only the innermost loop can be ended: while a modal dialog runs above
    // the wait, try again once it is gone.
    void EndWait() {
        if (!m_loop || !m_loop->IsRunning()) return;
        if (wxEventLoopBase::GetActive() == m_loop)
            m_loop->ScheduleExit(0);
        else
            m_retry.StartOnce(20);
    }

    wxEventLoopBase* m_loop = nullptr;
    wxTimer m_retry;
};

CTalvixClient::HRESULT CTalvixClient::Login(const BStr& account, const BStr& password, long mode, long* result) {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    if (job->IsJabberSessionExisting() || AppExit::Requested()) {
        *result = kNotStarted;
        return S_OK;
    }
    wxString user, secret;
    switch (mode) {
        case 0:
        case 4:
            user = comlite::TextOf(account);
            secret = comlite::TextOf(password);
            if (!secret.empty()) user.Replace("@", "_");
            break;
        case 1: {
            talvix::automation::SignInCredentials credentials;
            if (!DecryptSignInList(comlite::TextOf(account), comlite::TextOf(password), &credentials)) {
                talvix::JournalNote("ITalvixClient::Login: the sign-in list did not decrypt or names no account");
                *result = kFailed;
                return S_OK;
            }
            user = credentials.account;
            secret = credentials.password;
            break;
        }
        default:
            *result = kFailed;
            return S_OK;
    }
    if (mode == 4) {
        // The hand-off stays in memory: a session key never goes to disk.
        SetSslConfigInMemory(true);
        SetSslUserName(user);
        SetSslSessionKey(secret);
        SaveSslConfig(wxEmptyString);
    }

    SetForceUpdateDepartment(true);
    auto waiter = std::make_unique<LoginRltHandle>();
    Dax_xml_Configfile* config = job->GetConfigFile();
    const bool selected = config->Selected_SetUsername(user);
    // A session key is the session's alone: it never goes into the profile.
    if (mode != 4) SetSelectedPassword(config, secret);

    wxCommandEvent prepare(cltEVT_ATL_LOGIN, 0);
    std::unique_ptr<wxStringClientData> handed;
    if (!selected) {
        handed = std::make_unique<wxStringClientData>(mode == 4 ? wxString() : secret);
        prepare.SetString(user);
        prepare.SetClientObject(handed.get());
        prepare.SetInt(1);
    }
    job->SendEvent(prepare, 0);
    if (handed && !prepare.GetClientObject()) handed.release();  // the login panel took it over
    prepare.SetClientObject(nullptr);

    if (job->JabberSessionConnect()) waiter->Wait();
    *result = waiter->result;
    SetForceUpdateDepartment(false);
    return S_OK;
}
