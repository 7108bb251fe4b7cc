/*
 * Drives the sign-in panel: it lays out the fields, fills them from the stored profile, sends the
 * sign-in request and reacts to its outcome. OnLoginButton leads to DoLogin, which settles the
 * server address, rewrites the profile and starts the connection; the outcome comes back later as
 * an event from DaxJabberEventCenter. m_state ties the two halves together: DoLogin sets it to
 * connecting, the result handlers set it to signed in or idle, and a second request while
 * connecting cancels the first. m_reconnect hears of successes, failures and lost connections as
 * well as the ticks of both timers. The controls must exist before the start values are set, and
 * m_job before the profile is read.
 */
#include "DAXLoginDlg.h"

#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "AutoRun.h"
#include "BackUpServerManager.h"
#include "ChatConfig.h"
#include "ClientEventTypes.h"
#include "DAXCframe.h"
#include "DAXSetFrm.h"
#include "DaxAppProxy.h"
#include "DaxBaseShowSetting.h"
#include "DaxJabberEventCenter.h"
#include "DaxRecordManager.h"
#include "DaxJabberJob.h"
#include "DaxMenuProvider.h"
#include "DaxSkinResource.h"
#include "DaxTaskBarManager.h"
#include "DaxWaitPanel.h"
#include "DesktopNotification.h"
#include "DaxWindowManager.h"
#include "Dax_xml_Configfile.h"
#include "InterceptorHelper.h"
#include "JabberEventTypes.h"
#include "MessageManager.h"
#include "NetworkMonitor.h"
#include "PresenceManager.h"
#include "QBitmapButton.h"
#include "ReplyMessageManager.h"
#include "SettingsPage.h"
#include "SignInEvents.h"
#include "SignInGuard.h"
#include "SignInRules.h"
#include "qTipFrmBase.h"
#include "wxLinkText.h"

using talvix::shell::EscapeAccount;
using talvix::shell::SignInGuardKey;
using talvix::shell::UnescapeAccount;

wxIMPLEMENT_DYNAMIC_CLASS(DAXLoginDlg, wxPanel);

namespace {


// The tip text comes from the display settings; when these give none, the program's name stands
// in, so the tray icon is not left without a tip.
wxString TrayTip() {
    const wxString tip = DaxBaseShowSetting::GetInstance()->GetShowContent("icontip");
    return tip.empty() ? wxString("Talvix") : tip;
}

void ShowOfflineTray(const wxString& suffix = wxEmptyString) {
    DaxTaskBarManager::GetInstance()->SetTaskBar(DaxSkinResource::GetInstance()->GetIcon("ico_taskbar_offline"),
                                                 TrayTip() + suffix);
}

// Null when there is no main frame or it is of another class, so callers test the result before
// use.
DAXCframe* MainWindow() {
    return dynamic_cast<DAXCframe*>(DaxTaskBarManager::GetInstance()->GetMainFrame());
}

// Centred on the main window, not wherever the desktop puts a box without a parent.
void Message(const wxString& text, const wxString& caption) {
    // A hidden main window is not used as the parent; the box then has none.
    DAXCframe* main = MainWindow();
    wxMessageBox(text, caption, wxOK | wxCENTRE, main && main->IsShown() ? main : nullptr);
}

void SendCommand(wxEventType type, const wxString& text = wxEmptyString) {
    wxCommandEvent event(type, 0);
    event.SetString(text);
    DaxJabberJob::GetInstance()->SendEvent(event, 0);
}

// The server address of the current sign-in as the guard sees it.
wxString ConfiguredServer() {
    // The numbers are the same as in TakeServerAddress. Any other choice gives an empty string,
    // which IsNetworkUp passes on to the monitor as it is.
    switch (GetConfig_SelectServer()) {
        case 1: return GetConfig_ServerIP();
        case 2: return GetConfig_RemoteServerIP();
        default: return wxString();
    }
}

// Passwords as typed go to the core unchanged: the profile is XML written by
// the core, so no character needs a placeholder.
wxString SpecialChars2Placeholders(const wxString& text) { return text; }
// The counterpart for text read back from the profile. DoLogin uses one of the pair and
// LoadProfile the other, so a change to one needs the matching change here.
wxString Placeholders2SpecialChars(const wxString& text) { return text; }

// The four keys are taken by position: normal, hover, pressed, disabled. Each bitmap is paired
// with the transparent colour of its own key. The parent window owns the button, as with any
// wxWidgets child.
QBitmapButton* MakeSkinButton(wxWindow* parent, int id, const wxString& name, const char* const keys[4],
                              const wxPoint& pos, const wxSize& size) {
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    auto* button = new QBitmapButton(parent, id, skin->GetBitmap(keys[0]), pos, size,
                                     wxBU_EXACTFIT | wxBU_AUTODRAW | wxTRANSPARENT_WINDOW, wxDefaultValidator, name);
    button->SetBitmapNormal(skin->GetBitmap(keys[0]), skin->GetBitmapTransColour(keys[0]));
    button->SetBitmapHover(skin->GetBitmap(keys[1]), skin->GetBitmapTransColour(keys[1]));
    button->SetBitmapSelected(skin->GetBitmap(keys[2]), skin->GetBitmapTransColour(keys[2]));
    button->SetBitmapDisabled(skin->GetBitmap(keys[3]), skin->GetBitmapTransColour(keys[3]));
    return button;
}

// Offsets of the controls from the layout origin.
struct Place {
    wxPoint offset;
};
// CreateControls uses these as plain positions, as if the origin were (0, 0); LayoutControls later
// adds the real origin. With an origin of (20, 30) the account field moves from (10, 50) to (30,
// 80). The x of 27 for the box labels is only a minimum, since LayoutControls pushes them right
// when the box is wide.
const wxPoint kLoginButton(59, 265), kAccount(10, 50), kAccountLabel(10, 25), kPasswordLabel(10, 80),
    kPassword(10, 105), kAutorun(10, 165), kAutorunLabel(27, 162), kAutoLogin(10, 190), kAutoLoginLabel(27, 187),
    kRemember(10, 215), kRememberLabel(27, 212), kStatusLabel(10, 139), kStatusButton(70, 137);

}  // namespace

// wxIMPLEMENT_DYNAMIC_CLASS needs a constructor without arguments. This one prepares the timers
// but creates no controls and registers for no events.
DAXLoginDlg::DAXLoginDlg() : m_countdownTimer(this, ID_COUNTDOWN_TIMER), m_reconnectTimer(this, ID_RECONNECT_TIMER) {}

DAXLoginDlg::DAXLoginDlg(wxWindow* parent, int id, const wxString& name, const wxPoint& pos, const wxSize& size,
                         long style)
    : wxPanel(parent, id, pos, size, style, name),
      m_countdownTimer(this, ID_COUNTDOWN_TIMER),
      m_reconnectTimer(this, ID_RECONNECT_TIMER) {
    // The order matters: SetStartValues reads the profile through m_job and writes into the
    // controls, so it comes after both.
    m_job = DaxJabberJob::GetInstance();
    m_network = std::make_unique<GioNetworkMonitor>();
    RegisterEvents();
    // Command events that climb up through this panel stop here and do not reach its parent.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    CreateControls(parent);
    SetStartValues();
    Centre(wxBOTH);
}

// The event centre is given this panel's pointer in RegisterEvents, so the panel withdraws before
// it is gone. The timers are stopped too, since their ticks are delivered to this object.
DAXLoginDlg::~DAXLoginDlg() {
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    m_countdownTimer.Stop();
    m_reconnectTimer.Stop();
}

void DAXLoginDlg::RegisterEvents() {
    // Serves the click that SetStartValues queues to the panel itself. A real click goes to the
    // parent, where CreateControls binds the same handler.
    Bind(wxEVT_BUTTON, &DAXLoginDlg::OnLoginButton, this, ID_LOGIN_BUTTON);
    // An empty handler that does not call Skip() ends the close event here, so closing does not
    // destroy the panel.
    Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent&) {});
    Bind(jabEVT_JABBER_LOGIN_SUCCESS, &DAXLoginDlg::OnLoginSuccess, this);
    Bind(jabEVT_JABBER_LOGIN_ERROR, &DAXLoginDlg::OnLoginError, this);
    Bind(jabEVT_JABBER_CONNECTION_LOST, &DAXLoginDlg::OnConnectionLost, this);
    Bind(jabEVT_JABBER_LOGIN_RELOGIN, &DAXLoginDlg::OnRelogin, this);
    Bind(jabEVT_JABBER_CLUSTERCOME, &DAXLoginDlg::OnClusterCome, this);
    Bind(jabEVT_JABBER_CHECKPASS_CHANGED, &DAXLoginDlg::OnCheckPassChanged, this);
    // The loop variable is a bare wxEventType, which does not tell Bind the event's class; the tag
    // supplies it. All five types share OnConfigChanged, which tells them apart by type.
    for (wxEventType type : {cltEVT_SVRCFG_SERVER_CHANGED, cltEVT_SVRCFG_REMPWD_CHANGED, cltEVT_SVRCFG_AUTORUN_CHANGED,
                             cltEVT_SVRCFG_AUTOLOGIN_CHANGED, cltEVT_LOGIN_ACCOUNT_CHANGED})
        Bind(wxEventTypeTag<wxCommandEvent>(type), &DAXLoginDlg::OnConfigChanged, this);
    Bind(cltEVT_ATL_LOGIN, &DAXLoginDlg::OnAtlLogin, this);
    // Bound without an id, so OnStatusMenu sees every menu command that reaches the panel and has
    // to sort out the ids itself.
    Bind(wxEVT_MENU, &DAXLoginDlg::OnStatusMenu, this);
    // The status menu's choices reach the menu first, whoever owns the pop-up.
    m_statusMenu.Bind(wxEVT_MENU, &DAXLoginDlg::OnStatusMenu, this);
    Bind(wxEVT_TIMER, &DAXLoginDlg::OnCountdownTimer, this, ID_COUNTDOWN_TIMER);
    Bind(wxEVT_TIMER, &DAXLoginDlg::OnReconnectTimer, this, ID_RECONNECT_TIMER);

    // Bind only says which method handles a type; registering asks the centre to deliver it here.
    // A new event from the centre therefore needs both a Bind above and a line below with the same
    // type.
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    centre->Register(this, jabEVT_JABBER_CONNECTION_LOST, "DAXLoginDlg", "jabEVT_JABBER_CONNECTION_LOST");
    centre->Register(this, jabEVT_JABBER_LOGIN_ERROR, "DAXLoginDlg", "jabEVT_JABBER_LOGIN_ERROR");
    centre->Register(this, jabEVT_JABBER_LOGIN_SUCCESS, "DAXLoginDlg", "jabEVT_JABBER_LOGIN_SUCCESS");
    centre->Register(this, jabEVT_JABBER_LOGIN_RELOGIN, "DAXLoginDlg", "this,jabEVT_JABBER_LOGIN_RELOGIN");
    centre->Register(this, jabEVT_JABBER_CLUSTERCOME, "DAXLoginDlg", "jabEVT_JABBER_CLUSTERCOME");
    centre->Register(this, cltEVT_SVRCFG_SERVER_CHANGED, "DAXLoginDlg", "cltEVT_SVRCFG_SERVER_CHANGED");
    centre->Register(this, cltEVT_SVRCFG_REMPWD_CHANGED, "DAXLoginDlg", "cltEVT_SVRCFG_REMPWD_CHANGED");
    centre->Register(this, cltEVT_SVRCFG_AUTORUN_CHANGED, "DAXLoginDlg", "cltEVT_SVRCFG_AUTORUN_CHANGED");
    centre->Register(this, cltEVT_SVRCFG_AUTOLOGIN_CHANGED, "DAXLoginDlg", "cltEVT_SVRCFG_AUTOLOGIN_CHANGED");
    centre->Register(this, cltEVT_LOGIN_ACCOUNT_CHANGED, "DAXLoginDlg", "cltEVT_LOGIN_ACCOUNT_CHANGED");
    centre->Register(this, jabEVT_JABBER_CHECKPASS_CHANGED, "DAXLoginDlg", "jabEVT_JABBER_CHECKPASS_CHANGED");
    centre->Register(this, cltEVT_ATL_LOGIN, "DAXLoginDlg", "cltEVT_ATL_LOGIN");
}

// The controls become children of the given parent, not of this panel, so they are siblings of the
// panel in the window tree. That decides where their events go and where handlers must be bound.
void DAXLoginDlg::CreateControls(wxWindow* parent) {
    static const char* const kLoginKeys[4] = {"PublicBtn", "PublicBtnOver", "PublicBtnSel", "publicBtnDis"};
    static const char* const kStatusKeys[4] = {"logindlg_button_state_normal", "logindlg_button_state_hover",
                                               "logindlg_button_state_pressed", "logindlg_button_state_disabled"};
    const long caption = wxBORDER_NONE | wxTRANSPARENT_WINDOW;

    m_loginButton = MakeSkinButton(parent, ID_LOGIN_BUTTON, "Login", kLoginKeys, kLoginButton, wxSize(60, 22));
    m_loginButton->SetLabel(_("Login"));
    m_loginButton->SetToolTip(_("Login Server"));

    // wxTE_PROCESS_ENTER is what makes the field send wxEVT_TEXT_ENTER; without it the Enter key
    // would not reach OnTextEnter. The password field has the flag for the same reason.
    m_accountText = new wxTextCtrl(parent, ID_ACCOUNT, wxEmptyString, kAccount, wxSize(170, 20), wxTE_PROCESS_ENTER);
    m_accountText->SetMaxLength(30);
    m_accountText->SetToolTip(_("Please enter your account:"));
    m_accountLabel = new wxLinkText(parent, wxID_ANY, _("Please enter your account"), kAccountLabel, wxDefaultSize,
                                    caption | wxTAB_TRAVERSAL);
    // The labels are link controls used as plain captions. Disabled, they take no clicks, so a
    // click on a box's text does not toggle the box.
    m_accountLabel->Disable();
    m_passwordLabel = new wxLinkText(parent, wxID_ANY, _("Please enter your password"), kPasswordLabel, wxDefaultSize,
                                     caption);
    m_passwordLabel->Disable();
    m_passwordText = new wxTextCtrl(parent, ID_PASSWORD, wxEmptyString, kPassword, wxSize(170, 20),
                                    wxTE_PASSWORD | wxTE_PROCESS_ENTER);
    m_passwordText->SetMaxLength(30);
    m_passwordText->SetToolTip(_("Please enter the password"));

    // The boxes take the toolkit's own indicator size (GTK's is larger than
    // 13 pixels and complains when squeezed); their texts are the labels beside them.
    m_autorunCheck = new wxCheckBox(parent, ID_AUTORUN, wxEmptyString, kAutorun, wxDefaultSize, wxTRANSPARENT_WINDOW);
    m_autorunLabel = new wxLinkText(parent, wxID_ANY, _("Autorun"), kAutorunLabel, wxDefaultSize, caption);
    m_autorunLabel->Disable();
    // This box and the remember box need no id because nothing happens when they are clicked:
    // SaveLoginChecks reads them at the next sign-in. The autorun box has an id because
    // OnAutorunClicked acts at once.
    m_autoLoginCheck = new wxCheckBox(parent, wxID_ANY, wxEmptyString, kAutoLogin, wxDefaultSize, wxTRANSPARENT_WINDOW);
    m_autoLoginLabel = new wxLinkText(parent, wxID_ANY, _("Auto Login"), kAutoLoginLabel, wxDefaultSize, caption);
    m_autoLoginLabel->Disable();
    m_rememberCheck = new wxCheckBox(parent, wxID_ANY, wxEmptyString, kRemember, wxDefaultSize, wxTRANSPARENT_WINDOW);
    m_rememberCheck->SetToolTip(_("Remember Password"));
    m_rememberLabel = new wxLinkText(parent, wxID_ANY, _("Remember Password"), kRememberLabel, wxDefaultSize, caption);
    m_rememberLabel->Disable();
    m_statusLabel = new wxLinkText(parent, 5105, _("Status:"), kStatusLabel, wxDefaultSize, caption);
    m_statusLabel->Disable();

    // A skin without this colour leaves the toolkit's own text colour in place.
    const wxColour text = DaxSkinResource::GetInstance()->GetColour("logindlg_text_fgcolour");
    if (text.IsOk()) {
        for (wxWindow* w : std::initializer_list<wxWindow*>{m_accountLabel, m_passwordLabel, m_statusLabel,
                                                            m_autorunCheck, m_autoLoginCheck, m_rememberCheck})
            w->SetForegroundColour(text);
    }

    m_statusButton = MakeSkinButton(parent, ID_STATUS_BUTTON, "Get Online", kStatusKeys, kStatusButton, wxSize(45, 18));
    m_statusButton->SetLabel(_("Online"));
    m_statusButton->SetBackgroundColour(wxColour(136, 136, 136));
    m_statusButton->SetToolTip(_("Please choose the status after login:"));

    // Events of the controls climb to their parent and do not pass through this panel, so the
    // handlers are bound on the parent although the methods belong to the panel.
    parent->Bind(wxEVT_BUTTON, &DAXLoginDlg::OnLoginButton, this, ID_LOGIN_BUTTON);
    parent->Bind(wxEVT_TEXT_ENTER, &DAXLoginDlg::OnTextEnter, this, ID_ACCOUNT);
    parent->Bind(wxEVT_TEXT_ENTER, &DAXLoginDlg::OnTextEnter, this, ID_PASSWORD);
    // The hint is for an empty field; over a filled one it would hide the rows below.
    m_passwordText->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        // Skip() lets the text control's own handling of the change go on.
        event.Skip();
        UpdatePasswordHint();
    });
    parent->Bind(wxEVT_CHECKBOX, &DAXLoginDlg::OnAutorunClicked, this, ID_AUTORUN);
    parent->Bind(wxEVT_BUTTON, &DAXLoginDlg::OnStatusButton, this, ID_STATUS_BUTTON);
}

// The remember box is set before LoadProfile runs, because LoadProfile fills in the password only
// when that box is ticked. A true result from TrySsoLogin ends the start here, and the automatic
// sign-in is not tried.
void DAXLoginDlg::SetStartValues() {
    m_accountText->SetFocus();
    m_loginButton->Enable();
    m_autoLoginCheck->SetValue(GetConfig_UserAutoLogin() != 0);
    m_autorunCheck->SetValue(GetConfig_SystemAutoRun());
    m_rememberCheck->SetValue(GetConfig_SavePassWord());
    // Noted at the start so that ApplyServerChoice sees only a choice made afterwards as a change.
    m_lastSelectServer = GetConfig_SelectServer();
    LoadProfile();
    if (TrySsoLogin(true)) return;
    switch (GetConfig_UserAutoLogin()) {
        case 1: {
            // The click is queued, not handled on the spot: this runs inside the constructor, and
            // the sign-in should start only when the panel is complete and the event loop takes
            // over.
            wxCommandEvent click(wxEVT_BUTTON, ID_LOGIN_BUTTON);
            click.SetEventObject(m_loginButton);
            AddPendingEvent(click);
            break;
        }
        // A 2 skips the automatic sign-in once. The box is ticked, since 2 is not 0, but no click
        // is queued; the stored 1 makes the next start sign in again.
        case 2: SetConfig_UserAutoLogin(1); break;
        default: break;
    }
}

// Touches the tool tip only when it has to change. With text in the field and no tip set, both
// sides of the comparison are true and nothing is done, so typing further characters does not
// reset the tip each time.
void DAXLoginDlg::UpdatePasswordHint() {
    const bool filled = !m_passwordText->IsEmpty();
    if (filled == m_passwordText->GetToolTipText().empty()) return;
    if (filled)
        m_passwordText->UnsetToolTip();
    else
        m_passwordText->SetToolTip(_("Please enter the password"));
}

void DAXLoginDlg::LayoutControls(const wxPoint& origin) {
    m_origin = origin;
    const std::pair<wxWindow*, wxPoint> places[] = {
        {m_loginButton, kLoginButton},     {m_accountText, kAccount},       {m_accountLabel, kAccountLabel},
        {m_passwordLabel, kPasswordLabel}, {m_passwordText, kPassword},     {m_autorunCheck, kAutorun},
        {m_autorunLabel, kAutorunLabel},   {m_autoLoginCheck, kAutoLogin},  {m_autoLoginLabel, kAutoLoginLabel},
        {m_rememberCheck, kRemember},      {m_rememberLabel, kRememberLabel}, {m_statusLabel, kStatusLabel},
        {m_statusButton, kStatusButton}};
    // Controls that have not been created are skipped.
    for (const auto& p : places)
        if (p.first) p.first->Move(origin + p.second);
    // A label starts after its box, however wide the toolkit draws the box.
    const std::pair<wxWindow*, wxWindow*> pairs[] = {
        {m_autorunCheck, m_autorunLabel}, {m_autoLoginCheck, m_autoLoginLabel}, {m_rememberCheck, m_rememberLabel}};
    // Example at origin (0, 0): a box at x 10 and 24 pixels wide has its right edge at 33, so the
    // label moves from 27 to 36. With a width of 13 the edge is 22, the limit is 25 and the label
    // stays at 27.
    for (const auto& p : pairs) {
        if (!p.first || !p.second) continue;
        const int after = p.first->GetRect().GetRight() + 3;
        if (p.second->GetPosition().x < after) p.second->Move(after, p.second->GetPosition().y);
        const wxRect label = p.second->GetRect();
        // The box is centred on its label, and a box taller than the label rises above it: with a
        // label at y 162 and 17 high, a box 21 high goes to 160.
        p.first->Move(p.first->GetPosition().x, label.y + (label.height - p.first->GetSize().y) / 2);
    }
}

// ---- profile ------------------------------------------------------------------

void DAXLoginDlg::LoadProfile() {
    // Only the first profile is used. Without one the fields and the server address stay as they
    // are.
    Dax_xml_Configfile* config = m_job->GetConfigFile();
    Dax_xml_Item* first = config->GetFirstProfile();
    if (!first) return;
    config->SelectProfile(first);
    m_serverIp = config->Selected_GetServername();
    m_serverPort = config->Selected_GetServerport();
    // The profile keeps the account in escaped form, as DoLogin passes it to RewriteProfile; the
    // user sees it unescaped.
    const wxString user = config->Selected_GetUsername();
    wxString password = StoredPassword();
    wxString account = UnescapeAccount(user);
    account.Trim(true).Trim(false);
    // ChangeValue sends no wxEVT_TEXT, so filling the fields does not look like typing. For the
    // password this means the hint has to be updated by hand below.
    m_accountText->ChangeValue(account);
    m_accountText->SetInsertionPointEnd();
    password = Placeholders2SpecialChars(password);
    m_passwordText->ChangeValue(m_rememberCheck->GetValue() ? password : wxString());
    UpdatePasswordHint();
}

// Reads what RewriteProfile wrote, and both choose the field by IsEncryptUserPwd. Returns an empty
// string when there is no profile or no stored password.
wxString DAXLoginDlg::StoredPassword() {
    Dax_xml_Configfile* config = m_job->GetConfigFile();
    Dax_xml_Item* first = config->GetFirstProfile();
    if (!first) return wxString();
    config->SelectProfile(first);
    wxString password;
    if (IsEncryptUserPwd()) {
        password = config->Selected_GetEncryptPassword();
        if (!password.empty()) password = LoginDecode(password);
    } else {
        // This field may hold plain or encoded text, and the mark "1" tells which. Without the
        // mark the text is taken as it stands; decoding it would spoil it.
        password = config->Selected_GetPassword();
        if (!password.empty() && config->Selected_GetIsEncodePassword() == "1") password = LoginDecode(password);
    }
    return password;
}

// Replaces the first profile with a new one named account@server. The account comes in escaped
// form, and m_serverIp must already hold the address for this sign-in.
void DAXLoginDlg::RewriteProfile(const wxString& account, const wxString& password) {
    Dax_xml_Configfile* config = m_job->GetConfigFile();
    if (config->GetFirstProfile()) {
        config->SelectProfile(config->GetFirstProfile());
        config->RemoveProfile(config->Selected_GetServername());
        config->SaveConfigfile();
    }
    config->CreateProfile(account + "@" + m_serverIp);
    config->SaveConfigfile();
    m_job->RefreshFile();
    // The file has been refreshed, so the first profile is fetched and selected anew; the setters
    // below write to the selected profile.
    config->SelectProfile(config->GetFirstProfile());
    // The password is kept only when the user asked for it; the core's
    // secret store protects what is kept.
    const wxString stored = m_rememberCheck->GetValue() ? LoginEncode(password) : wxString();
    // Exactly one of the two password fields is filled and the other is emptied, so switching the
    // scheme leaves no old password in the field no longer used.
    if (IsEncryptUserPwd()) {
        config->Selected_SetEncryptPassword(stored);
        config->Selected_SetPassword(wxEmptyString);
    } else {
        config->Selected_SetEncryptPassword(wxEmptyString);
        config->Selected_SetPassword(stored);
        config->Selected_SetIsEncodePassword("1");
    }
    // The job gets the password even when the remember box is off; the profile then holds none and
    // this sign-in still has one to use.
    m_job->SetMyPassWord(password);
    config->Selected_SetUsername(account);
    config->Selected_SetResource("DAXJABBER");
    config->Selected_SetPriority("5");
    config->SaveConfigfile();
    m_job->RefreshFile();
    config->SelectProfile(config->GetFirstProfile());
}

// ---- the sign-in request ---------------------------------------------------------

bool DAXLoginDlg::DoLogin(bool interactive, bool fresh) {
    // True means the caller has nothing to clean up: the connection was started or cancelled, the
    // user is already signed in, or the account is in use by another Talvix and a message has said
    // so. On false OnLoginButton resets the panel.
    if (fresh) {
        BackUpServerManager::GetInstance()->AddBackupServerFromString(GetConfig_BackupServerAddr());
        BackUpServerManager::GetInstance()->RestoreUnsedServer();
        SetConfig_SetUseBackupServer(false);
        m_reconnect.OnFreshLogin();
        ShowOfflineTray();
    }
    if (m_state == STATE_SIGNED_IN) return true;
    // While connecting, the button reads "Cancel", and a second request ends the attempt. This
    // holds for any caller, so code that wants to start a sign-in must first be sure that none is
    // under way.
    if (m_state == STATE_CONNECTING) {
        EnableInputs(true);
        m_job->JabberSessionDisconnect(wxEmptyString);
        m_loginButton->SetLabel(_("Login"));
        m_state = STATE_IDLE;
        return true;
    }
    // From here on, each early return has to put the state back to idle and enable the inputs;
    // otherwise the next press would count as a cancel.
    m_state = STATE_CONNECTING;
    const int select = ApplyServerChoice();
    EnableInputs(false);
    const wxString account = EscapeAccount(m_accountText->GetValue());
    const wxString password = SpecialChars2Placeholders(m_passwordText->GetValue());
    // Single sign-on may run with an empty account field. Otherwise an account made only of blanks
    // counts as empty.
    if (!m_ssoMode) {
        wxString trimmed = m_accountText->GetValue();
        if (trimmed.Trim(true).Trim(false).empty()) {
            Message(_("Account and password must be not empty"), _("Warning"));
            EnableInputs(true);
            m_state = STATE_IDLE;
            return false;
        }
    }
    // Kept for OnLoginSuccess, which builds the guard key from the account as sent and not from
    // what the field holds by then.
    m_lastAccount = account;
    m_lastPassword = password;
    TakeServerAddress(select);
    // Neither the configuration nor the profile gave a complete address, so the settings page
    // opens for the user to enter one.
    if (m_serverIp.empty() || m_serverPort.empty()) {
        talvix::shell::ShowSettingsPage(DAXSetFrm::PAGE_SYSTEM, talvix::shell::SettingsPlacement::AsItIs);
        EnableInputs(true);
        m_state = STATE_IDLE;
        return false;
    }
    // Tested before anything is saved or connected, so a refused sign-in leaves the stored profile
    // untouched. It returns true because the user has had the reason; false would make
    // OnLoginButton add a message about the server.
    if (SignInGuard::IsHeldElsewhere(SignInGuardKey(account, m_serverIp, m_serverPort))) {
        m_state = STATE_IDLE;
        EnableInputs(true);
        Message(wxString::Format(_("%s is already signed in to %s:%s by another Talvix on this computer. "
                                   "Sign out there first."),
                                 UnescapeAccount(account), m_serverIp, m_serverPort),
                _("Already Signed In"));
        return true;
    }
    m_loginButton->SetLabel(_("Cancel"));
    // Only a sign-in the user asked for brings up the wait panel; the quiet attempts pass false
    // for interactive.
    if (interactive && !fresh) {
        if (DAXCframe* frame = MainWindow()) {
            frame->ShowWaitPanel(true);
            if (DaxWaitPanel* wait = frame->GetWaitPanel()) wait->SetAccount(account);
        }
    }
    SendCommand(cltEVT_STATUSBAR_TEXT);
    // The choices and the profile are written before connecting, and RewriteProfile also hands the
    // password to the job. The result of the last call concerns only the start; whether the server
    // accepts the account arrives later as an event.
    SaveLoginChecks();
    RewriteProfile(account, password);
    return m_job->JabberSessionConnect();
}

// Asks for the organisation data again when the server choice has changed or the flag was already
// set. Going from choice 1 to 2 sets the flag, clears it and sends one refresh; the next sign-in
// with choice 2 sends none.
int DAXLoginDlg::ApplyServerChoice() {
    const int select = GetConfig_SelectServer();
    if (select != m_lastSelectServer) {
        m_lastSelectServer = select;
        SetConfig_RegetOrg(true);
    }
    if (GetConfig_RegetOrg()) {
        SetConfig_RegetOrg(false);
        SendCommand(cltEVT_ORG_REFRESH);
    }
    return select;
}

// For any choice other than 1 or 2 the address read from the profile stays in force.
void DAXLoginDlg::TakeServerAddress(int select) {
    if (select == 1) {
        m_serverIp = GetConfig_ServerIP();
        m_serverPort = GetConfig_ServerPort();
    } else if (select == 2) {
        m_serverIp = GetConfig_RemoteServerIP();
        m_serverPort = GetConfig_RemoteServerPort();
    }
}

// Writes 1 or 0 for the automatic sign-in, so a stored 2 does not outlast a sign-in request.
void DAXLoginDlg::SaveLoginChecks() {
    SetConfig_UserAutoLogin(m_autoLoginCheck->GetValue() ? 1 : 0);
    SetConfig_SystemAutoRun(m_autorunCheck->GetValue());
    SetConfig_SavePassWord(m_rememberCheck->GetValue());
}

// The login button is left out on purpose: while the inputs are locked it is the Cancel button.
void DAXLoginDlg::EnableInputs(bool enable) {
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_accountText, m_passwordText, m_autoLoginCheck,
                                                        m_autorunCheck, m_rememberCheck, m_statusButton})
        if (w) w->Enable(enable);
}

void DAXLoginDlg::ShowMainLogin() {
    if (DAXCframe* frame = MainWindow()) frame->ShowWaitPanel(false);
}

// ---- controls ------------------------------------------------------------------------

void DAXLoginDlg::OnLoginButton(wxCommandEvent&) {
    wxLogNull quiet;
    // Presence 2 is the "Offline" entry of the status menu. This branch opens no connection and
    // goes through no part of DoLogin.
    if (PresenceManager::GetInstance()->GetNextPresence() == 2) {
        // A sign-in without a server, from the folder of an earlier session.
        const wxString account = EscapeAccount(m_accountText->GetValue());
        if (account.empty()) {
            Message(_("Username is empty,please check it"), _("Message:"));
            m_countdownTimer.Stop();
            return;
        }
        // The folder name needs a server, and the one last used supplies it; without an earlier
        // sign-in there is none.
        const wxString server = m_job->GetLastServename();
        if (server.empty()) {
            Message(_("You haven't logined yet formerly"), _("Message:"));
            m_countdownTimer.Stop();
            return;
        }
        const wxString jid = account + "@" + server;
        // The core's folder of that account; the name is escaped, so any
        // account text names one folder below the users' folder.
        const wxString folder = talGetAppFolder() + "/users/" + talEscapeFolderName(jid);
        if (!wxDirExists(folder)) {
            Message(_("Username is error,please check it"), _("Message:"));
            m_countdownTimer.Stop();
            return;
        }
        // The identity and the record path are set before the event goes out, so its receivers
        // find the records of this account.
        m_job->SetMyJid(jid);
        // The user store takes the folder once it keeps files of its own (later work).
        DaxRecordManager::GetInstance()->SetRecordPath(folder);
        DaxRecordManager::GetInstance()->ReSetRecordConn();
        wxCommandEvent offline(cltEVT_LOGIN_WITHOUTSERVER, 0);
        DaxJabberEventCenter::GetInstance()->SendEvent(offline, 0);
        PresenceManager::GetInstance()->SetMyPresence(2);
        return;
    }
    // Emptied first, so that repeated clicks do not add the same backup servers again.
    BackUpServerManager::GetInstance()->Clear();
    BackUpServerManager::GetInstance()->AddBackupServerFromString(GetConfig_BackupServerAddr());
    // The panel is put back into its idle shape before the message, because the box runs its own
    // loop and the user should find a usable panel behind it.
    if (!DoLogin(true, false)) {
        // An empty account has had its own message; nothing was started.
        wxString trimmed = m_accountText->GetValue();
        const bool emptyAccount = !m_ssoMode && trimmed.Trim(true).Trim(false).empty();
        m_job->JabberSessionDisconnect(wxEmptyString);
        m_state = STATE_IDLE;
        m_loginButton->SetLabel(_("Login"));
        m_loginButton->Enable();
        EnableInputs(true);
        ShowMainLogin();
        if (!emptyAccount) Message(_("The server is not found!"), _("Message:"));
    }
}

// OnLoginButton ignores its argument, so an empty event will do. Enter cannot cancel an attempt by
// accident, as both fields are disabled while one runs.
void DAXLoginDlg::OnTextEnter(wxCommandEvent&) {
    wxCommandEvent empty;
    OnLoginButton(empty);
}

void DAXLoginDlg::OnAutorunClicked(wxCommandEvent& event) {
    const bool run = event.IsChecked();
    // The setting is saved only when the change to the desktop session succeeded. In the other
    // case SetValue puts the box back without sending a checkbox event, so this handler is not
    // entered again.
    if (SetAutoRun(run)) {
        SetConfig_SystemAutoRun(run);
        return;
    }
    // The desktop session would not do what the box says: the box goes back.
    m_autorunCheck->SetValue(!run);
}

void DAXLoginDlg::OnStatusButton(wxCommandEvent&) {
    wxMenu choices;
    DaxMenuProvider::GetInstance()->HandleStatusMenu(&choices, false, m_statusChoice);
    // The menu is a member and is used for each pop-up, so the old entries go before the new ones
    // are put in.
    m_statusMenu.Clear();
    m_statusMenu.CoverWithWXMenu(&choices);
    wxWindow* owner = GetParent();
    if (owner) m_statusMenu.Popup(wxGetMousePosition(), owner, nullptr);
}

// Sets what the sign-in will use and sends no presence itself: 0 for online, 1 for away, 2 for
// offline. The main window applies the value after a successful sign-in, and OnLoginButton takes 2
// as a sign-in without a server.
void DAXLoginDlg::OnStatusMenu(wxCommandEvent& event) {
    const int id = event.GetId();
    ReplyMessageManager* replies = ReplyMessageManager::GetInstance();
    int choice = -1;
    switch (id) {
        case DaxMenuProvider::ID_STATUS_ONLINE:
            if (m_statusButton) m_statusButton->SetLabel(_("Online"));
            choice = 0;
            break;
        case DaxMenuProvider::ID_STATUS_AWAY:
            if (m_statusButton) m_statusButton->SetLabel(_("Away"));
            // Plain "Away" switches off an automatic reply left by an earlier choice. Online and
            // Offline do not touch that setting.
            SetAutoReply(false);
            choice = 1;
            break;
        case DaxMenuProvider::ID_STATUS_OFFLINE:
            if (m_statusButton) m_statusButton->SetLabel(_("Offline"));
            choice = 2;
            break;
        default:
            // An id outside the three fixed ones must belong to a stored reply; anything else is
            // another menu's command and changes nothing.
            if (!replies->ExistsApply(id)) return;
            // Away with an automatic reply, from the sign-in on.
            SetAutoReply(true);
            PresenceManager::GetInstance()->SetNextPresence(1);
            replies->SelectApply(id);
            if (m_statusButton) m_statusButton->SetLabel(_("Away"));
            m_statusChoice = 1;
            return;
    }
    PresenceManager::GetInstance()->SetNextPresence(choice);
    m_statusChoice = choice;
}

// Copies settings changed elsewhere into the boxes. A change of server has no branch here:
// ApplyServerChoice notices it at the next sign-in.
void DAXLoginDlg::OnConfigChanged(wxCommandEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == cltEVT_SVRCFG_REMPWD_CHANGED) {
        m_rememberCheck->SetValue(GetConfig_SavePassWord());
    } else if (type == cltEVT_SVRCFG_AUTORUN_CHANGED) {
        m_autorunCheck->SetValue(GetConfig_SystemAutoRun());
    } else if (type == cltEVT_SVRCFG_AUTOLOGIN_CHANGED) {
        m_autoLoginCheck->SetValue(GetConfig_UserAutoLogin() != 0);
    } else if (type == cltEVT_LOGIN_ACCOUNT_CHANGED) {
        // Messages and windows belong to the account that was in use, so they go when the account
        // changes.
        MessageManager::GetInstance()->RemoveAll();
        DaxWindowManager::Get()->CloseAll();
    }
}

// ---- reconnect -------------------------------------------------------------------------

void DAXLoginDlg::OnCountdownTimer(wxTimerEvent&) {
    m_reconnect.OnCountdownTick();
}

void DAXLoginDlg::OnReconnectTimer(wxTimerEvent&) {
    m_reconnect.OnSupervisorTick();
}

wxString DAXLoginDlg::FormatCountdown() {
    return m_reconnect.FormatCountdown();
}

void DAXLoginDlg::NextBackupServer() {
    m_reconnect.NextBackupServer();
}

// Takes ownership and destroys the monitor set before. A null monitor is allowed and makes
// IsNetworkUp answer false.
void DAXLoginDlg::SetNetworkMonitor(std::unique_ptr<NetworkMonitor> monitor) {
    m_network = std::move(monitor);
}

bool DAXLoginDlg::IsNetworkUp() {
    return m_network && m_network->IsNetworkAlive(ConfiguredServer());
}

int DAXLoginDlg::GetNextPresence() {
    return PresenceManager::GetInstance()->GetNextPresence();
}

int DAXLoginDlg::GetBackupCount() {
    return BackUpServerManager::GetInstance()->GetCount();
}

void DAXLoginDlg::StartReconnectTimer() {
    m_reconnectTimer.Start(ReconnectSupervisor::kSupervisorPeriodMs);
}

void DAXLoginDlg::StopReconnectTimer() {
    m_reconnectTimer.Stop();
}

void DAXLoginDlg::StartCountdownTimer() {
    m_countdownTimer.Start(ReconnectSupervisor::kCountdownPeriodMs);
}

void DAXLoginDlg::StopCountdownTimer() {
    m_countdownTimer.Stop();
}

// The text goes to the tray tip. Where the desktop has no tray nobody would see it, so it is shown
// in the wait panel and, once per failure, as a notification.
void DAXLoginDlg::ShowOfflineTip(const wxString& suffix) {
    ShowOfflineTray(suffix);
    if (!DaxTaskBarManager::GetInstance()->HasTaskBar()) ShowTipWithoutTray(TrayTip() + suffix);
}

// Adds the job's last failure on a line of its own, or returns the text unchanged when there is
// none.
wxString DAXLoginDlg::WithCause(const wxString& text) const {
    const wxString cause = DaxJabberJob::GetInstance()->GetLastFailure();
    return cause.empty() ? text : text + "\n" + cause;
}

void DAXLoginDlg::ShowTipWithoutTray(const wxString& tip) {
    if (DAXCframe* frame = MainWindow())
        if (DaxWaitPanel* wait = frame->GetWaitPanel()) wait->SetStatus(WithCause(tip));
    // OnConnectionLost sets the flag for a new failure. Later calls for the same failure, with a
    // new suffix for example, refresh only the wait panel and do not flood the desktop with
    // notifications.
    if (!m_failureToTell) return;
    m_failureToTell = false;
    talvix::shell::SendDesktopNotification(tip, DaxJabberJob::GetInstance()->GetLastFailure());
}

// A quiet attempt: no wait panel, and the backup list and the supervisor are not reset. It must
// not be called while connecting, since DoLogin would then cancel.
void DAXLoginDlg::Attempt() {
    DoLogin(false, false);
}

// With false only the flag is cleared and no attempt is made. With true the flag and the address
// are stored before DoLogin, which takes its address from the configuration.
void DAXLoginDlg::UseNextBackupServer(bool use) {
    SetConfig_SetUseBackupServer(use);
    if (!use) return;
    const BackupServerItem item = BackUpServerManager::GetInstance()->GetNextBackup();
    SetConfig_SetBackupServerAddr(item.GetServerIp(), item.GetServerPort());
    DoLogin(false, false);
}

void DAXLoginDlg::GiveUp() {
    EnableInputs(true);
    Message(WithCause(_("The server is not found!")), _("Message:"));
    ShowMainLogin();
}

// ---- sign-in results --------------------------------------------------------------------

void DAXLoginDlg::OnLoginSuccess(JabberEvent& event) {
    event.Skip();
    // From now on a connection closed by the server leads to a reconnect; see OnConnectionLost.
    m_signedInOnce = true;
    m_state = STATE_SIGNED_IN;
    m_loginButton->Enable();
    m_reconnect.OnLoginSuccess();
    // Signed in with the server: what the last sign-in without it kept is void.
    DeleteConfigSection("offlinelogin");
    // The same key the request tested: the account as sent, the server signed in to.
    const wxString key = SignInGuardKey(m_lastAccount, m_serverIp, m_serverPort);
    if (DaxAppProxy* app = GetDaxApp()) {
        // The old guard is released first. In a plain assignment Acquire would run while the old
        // one is still held, and a guard for the same key would stand in its own way.
        app->m_signInGuard.reset();
        app->m_signInGuard = SignInGuard::Acquire(key);
    }
}

void DAXLoginDlg::OnLoginError(JabberEvent& event) {
    event.Skip();
    // The state is idle before the dialog opens, so whatever arrives in the dialog's own loop does
    // not find an attempt still under way.
    m_state = STATE_IDLE;
    m_loginButton->Enable();
    EnableInputs(true);
    // A true result means the supervisor deals with this failure, so no dialog interrupts the
    // user.
    if (m_reconnect.OnLoginError()) return;
    // For a client that is too old the main window shows its own box and offers the update; a
    // second one here would only repeat the news.
    if (event.GetInt() != LOGIN_ERROR_CLIENT_TOO_OLD && !m_ssoMode) {
        if (!DaxTaskBarManager::GetInstance()->HasTaskBar())
            talvix::shell::SendDesktopNotification(TrayTip(), DaxJabberJob::GetInstance()->GetLastFailure());
        wxMessageDialog dialog(this,
                               WithCause(_("Connection failed! Please check your account/password and the IP address/port of server")),
                               _("Information"), wxOK | wxICON_INFORMATION | wxCENTRE);
        dialog.ShowModal();
    }
    m_loginButton->SetLabel(_("Login"));
    m_loginButton->Enable();
    ShowMainLogin();
}

void DAXLoginDlg::OnConnectionLost(JabberEvent& event) {
    event.Skip();
    // The account is free again as soon as the session is gone, so another Talvix on this computer
    // may sign in with it.
    if (DaxAppProxy* app = GetDaxApp()) app->m_signInGuard.reset();
    m_state = STATE_IDLE;
    m_loginButton->SetLabel(_("Login"));
    m_loginButton->Enable();
    EnableInputs(true);
    const wxString reason = event.GetString();
    // The account was taken over from another place. The supervisor is not told, because
    // reconnecting would throw out the other sign-in and the two could go on displacing each
    // other.
    if (reason == "conflict") {
        auto* tip = new qTipFrmBase(_("Message"),
                                    _("You have logined in system in another place, you will be kicked out here now"),
                                    5000);
        tip->StartTip();
        ShowOfflineTray();
        if (InterceptorHelper::execute("GetVideoProvider") == 2) {
            // The pause is made only when at least one program was ended. It blocks the GUI thread
            // for a second.
            if (talvix::shell::EndProcessesByExactName(ConferenceProgramName()) > 0) wxMilliSleep(1000);
        }
    } else if (reason == "logout") {
        ShowOfflineTray();
        m_reconnect.OnLogout();
    } else if (reason == "loginfailed") {
        // Set before the supervisor is called, so that a tip shown from within that call already
        // counts as news to tell.
        m_failureToTell = true;
        m_reconnect.OnLoginFailed();
    } else if (reason == "serverClosed" && m_signedInOnce) {
        // Reached only after a sign-in has succeeded once in this panel's life. Before that, a
        // closed connection starts no reconnect.
        m_failureToTell = true;
        m_reconnect.OnServerClosed();
    } else if (reason == "unkept") {
        // No reconnect until the records take lines: the main window says why.
        m_waitingForStore = true;
        ShowOfflineTray();
    }
    // A loss for any other reason replaces the wait for the records, so StoreWorksAgain will not
    // start a sign-in on its own after, say, a logout.
    if (reason != "unkept") m_waitingForStore = false;
}

// Starts one attempt when the records take lines again. The idle test matters because DoLogin
// during an attempt would cancel it; the flag is cleared first, so a second call does nothing.
void DAXLoginDlg::StoreWorksAgain() {
    if (!m_waitingForStore || m_state != STATE_IDLE) return;
    m_waitingForStore = false;
    Attempt();
}

void DAXLoginDlg::OnRelogin(JabberEvent&) {
    // The presence is set to online first: whatever was chosen before, the main window applies
    // this value once signed in.
    PresenceManager::GetInstance()->SetNextPresence(0);
    DoLogin(true, false);
}

// OnConnectionLost ends the processes with exactly this name, so the configured value has to match
// the program's name; "meetroom" applies when none is set.
wxString DAXLoginDlg::ConferenceProgramName() {
    return GetConfig_("conference", "ProgramName", "meetroom");
}
