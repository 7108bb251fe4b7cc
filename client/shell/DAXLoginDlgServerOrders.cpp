// The login panel follows two orders of the server: the move to another
// server of its cluster, and the new password it took.
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "ChatHelpers.h"
#include "DAXLoginDlg.h"
#include "DaxJabberJob.h"
#include "Dax_xml_Configfile.h"
#include "JabberEventTypes.h"
#include "OrgUtil.h"
#include "QBitmapButton.h"
#include "SignInRules.h"

void DAXLoginDlg::OnClusterCome(JabberEvent&) {
    m_state = STATE_IDLE;
    wxString ip, port;
    OrgUtil::GetInstance()->GetLoadClusterServer(ip, port);
    if (!ip.empty() && !port.empty()) {
        if (!ConnectCluster(ip, port)) {
            m_job->JabberSessionDisconnect(wxEmptyString);
            m_state = STATE_IDLE;
            m_loginButton->SetLabel(_("Login"));
            m_loginButton->Enable();
            EnableInputs(true);
            wxMessageBox(_("The server is not found!"), _("Message:"), wxOK | wxCENTRE, nullptr);
        }
        OrgUtil::GetInstance()->SetClusterServer(wxEmptyString, wxEmptyString);
        return;
    }
    OrgUtil::GetInstance()->SetClusterServer(wxEmptyString, wxEmptyString);
    JabberEvent logout(wxEVT_NULL, 0);
    logout.SetString("logout");
    m_job->SendEvent(logout, 0);
    // No server of the cluster takes the session: it ends as a sign-out does.
    m_job->JabberSessionDisconnect("logout");
}

bool DAXLoginDlg::ConnectCluster(const wxString& ip, const wxString& port) {
    m_state = STATE_CONNECTING;
    const wxString account = talvix::shell::EscapeAccount(m_accountText->GetValue());
    const wxString password = m_passwordText->GetValue();
    if (!m_ssoMode) {
        wxString trimmed = m_accountText->GetValue();
        if (trimmed.Trim(true).Trim(false).empty()) {
            wxMessageBox(_("Account and password must be not empty"), _("Warning"), wxOK | wxCENTRE, nullptr);
            EnableInputs(true);
            m_state = STATE_IDLE;
            return false;
        }
    }
    m_lastAccount = account;
    m_lastPassword = password;
    m_serverIp = ip;
    m_serverPort = port;
    if (ip.empty() || port.empty()) {
        EnableInputs(true);
        m_state = STATE_IDLE;
        return false;
    }
    RewriteProfile(account, password);
    return m_job->JabberSessionConnectForCluster(ip, port);
}

void DAXLoginDlg::OnCheckPassChanged(JabberEvent& event) {
    event.Skip();
    const wxString password = m_job->GetPrivatePassword();
    if (password.empty()) return;
    m_job->SetMyPassWord(password);
    m_job->RefreshFile();
    // A later reconnect signs in with what the field holds.
    m_passwordText->ChangeValue(password);
    m_lastPassword = password;
    Dax_xml_Configfile* config = m_job->GetConfigFile();
    if (Dax_xml_Item* first = config->GetFirstProfile()) {
        config->SelectProfile(first);
        // Both sides as the server spells a node ("\40" for "@"); nodes compare without case.
        if (config->Selected_GetUsername().CmpNoCase(ParseName(m_job->GetMyJid())) != 0) return;
    }
    // The account keeps its name; the password is at rest only when "Remember Password" is ticked.
    RewriteProfile(m_lastAccount, password);
}
