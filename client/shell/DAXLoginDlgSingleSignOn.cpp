// The login panel takes over a single-sign-on hand-off: a user name and a
// session key left by a program for the next sign-in.
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include "ChatConfig.h"
#include "CoreLog.h"
#include "DAXLoginDlg.h"
#include "DAXSetFrm.h"
#include "DaxJabberJob.h"
#include "PresenceManager.h"
#include "QBitmapButton.h"
#include "SingleSignOnFile.h"

namespace {

/// Whether a hand-off file may move the client to `server`: only to a server
/// the settings name ([sso] AllowedServers, by default the local and remote
/// server entries). A file anyone of the user's programs can write must not
/// send the credentials elsewhere for good.
bool IsAllowedHandOffServer(const wxString& server) {
    wxString defaults = GetConfig_ServerIP();
    if (!GetConfig_RemoteServerIP().empty()) defaults << "," << GetConfig_RemoteServerIP();
    wxStringTokenizer allowed(GetConfig_("sso", "AllowedServers", defaults), ",");
    while (allowed.HasMoreTokens()) {
        wxString entry = allowed.GetNextToken();
        if (!entry.Trim(true).Trim(false).empty() && entry.IsSameAs(server, false)) return true;
    }
    return false;
}

}  // namespace

bool DAXLoginDlg::TrySsoLogin(bool post) {
    const SslHandOff handOff = LoadSslHandOff();
    m_ssoUser = handOff.userName;
    m_ssoKey = handOff.sessionKey;
    if (m_ssoUser.empty() || m_ssoKey.empty()) return false;
    // Consumed: the next start finds no name or key.
    SetSslUserName(wxEmptyString);
    SetSslSessionKey(wxEmptyString);
    SaveSslConfig(wxEmptyString);

    if (GetConfig_SelectServer() != 1) {
        SetConfig_SelectServer(1);
        SetConfig_RegetOrg(true);
    }
    const wxString ip = handOff.serverIp;
    const wxString port = handOff.serverPort;
    const bool differs = !ip.empty() && ip != GetConfig_ServerIP();
    bool refused = false;
    if (differs && ((handOff.fromFile && !IsAllowedHandOffServer(ip)) || !DAXSetFrm::IsValidServerAddress(ip))) {
        chatkernel::LogWarning("ignoring the sign-on server " + ip + ": not one of the configured servers");
        refused = true;
    }
    if (differs && !refused) {
        SetConfig_RegetOrg(true);
        SetConfig_ServerIP(ip);
    }
    if (!refused && !port.empty() && port != GetConfig_ServerPort() && DAXSetFrm::IsValidServerPort(port))
        SetConfig_ServerPort(port);

    m_ssoMode = true;
    m_accountText->ChangeValue(m_ssoUser);
    m_job->SetSingleSignOn(m_ssoKey, true, true);
    if (post) {
        PresenceManager::GetInstance()->SetNextPresence(0);
        wxCommandEvent click(wxEVT_BUTTON, ID_LOGIN_BUTTON);
        click.SetEventObject(m_loginButton);
        AddPendingEvent(click);
    }
    return true;
}
