// The login panel's side of an automation sign-in: it prepares the profile
// and the session's password; the automation server connects afterwards.
#include <memory>

#include <wx/checkbox.h>
#include <wx/clntdata.h>
#include <wx/intl.h>
#include <wx/textctrl.h>

#include "DAXLoginDlg.h"
#include "DaxJabberJob.h"
#include "QBitmapButton.h"
#include "SignInEvents.h"
#include "SignInRules.h"

void DAXLoginDlg::OnAtlLogin(wxCommandEvent& event) {
    // The password travels in the client object, which this panel owns from here.
    std::unique_ptr<wxClientData> handed(event.GetInt() == 1 ? event.GetClientObject() : nullptr);
    if (handed) event.SetClientObject(nullptr);

    LoadProfile();
    if (m_state == STATE_SIGNED_IN) return;
    if (m_state == STATE_CONNECTING) {
        EnableInputs(true);
        m_job->JabberSessionDisconnect(wxEmptyString);
        m_loginButton->SetLabel(_("Login"));
        m_state = STATE_IDLE;
        return;
    }
    if (TrySsoLogin(false)) return;
    if (event.GetInt() == 1) {
        m_accountText->ChangeValue(event.GetString());
        if (auto* password = dynamic_cast<wxStringClientData*>(handed.get()))
            m_passwordText->ChangeValue(password->GetData());
    }

    m_state = STATE_CONNECTING;
    const int select = ApplyServerChoice();
    EnableInputs(false);
    const wxString account = talvix::shell::EscapeAccount(m_accountText->GetValue());
    wxString password = m_passwordText->GetValue();
    if (password.empty()) password = StoredPassword();
    m_lastAccount = account;
    m_lastPassword = password;
    TakeServerAddress(select);

    m_loginButton->SetLabel(_("Cancel"));
    wxCommandEvent status(cltEVT_STATUSBAR_TEXT, 0);
    m_job->SendEvent(status, 0);
    SaveLoginChecks();
    // At rest only when "Remember Password" is ticked, as for a typed sign-in.
    RewriteProfile(account, password);
}
