// The main window's menu commands and the side windows they open.
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "CooperationPlacement.h"
#include "DAXCframe.h"
#include "DAXSetFrm.h"
#include "DaxAboutDlg.h"
#include "DaxCooperationFrm.h"
#include "DaxEmailManager.h"
#include "DaxSmsManager.h"
#include "MsgManager.h"
#include "OwnHistory.h"
#include "PresenceManager.h"
#include "DaxFrmMain.h"
#include "DaxMainWorkPanel.h"
#include "DaxMenuProvider.h"
#include "DoOpenFile.h"
#include "DownloadFolder.h"
#include "HelpFrame.h"
#include "InstallPaths.h"
#include "JabberEvent.h"
#include "LanguageHandler.h"
#include "OrgCacheEvents.h"
#include "PanelEventTypes.h"
#include "QPhoneStatusFrame.h"
#include "ReplyMessageManager.h"
#include "SettingsPage.h"
#include "wxFlatMenuBar.h"

namespace {

// GetXRCID returns the same number for the same name throughout the run, so a menu item built with
// that name's XRC id reaches the handler bound to it here.
int CommandMenuId(const char* name) {
    return wxXmlResource::GetXRCID(name);
}

}  // namespace

// Ties XRC menu names and two Jabber events to their handlers. Handlers bound later are tried
// first, and the search ends at the first one that does not call Skip. "exit", for example, runs
// OnMenuExit, which does not skip, so OnMenuEvent below does not see it. An id without an entry of
// its own falls through to OnMenuEvent.
void DAXCframe::BindMenuCommands() {
    // Bound first, so it runs last: every specific entry below, and every
    // one bound later, is tried before it.
    Bind(wxEVT_MENU, &DAXCframe::OnMenuEvent, this);
    Bind(wxEVT_MENU, &DAXCframe::OnChangeUser, this, CommandMenuId("change_user"));
    Bind(wxEVT_MENU, &DAXCframe::OnMenuExit, this, CommandMenuId("exit"));
    Bind(wxEVT_MENU, &DAXCframe::OnOrgUpdate, this, CommandMenuId("operator_org_update"));
    Bind(wxEVT_MENU, &DAXCframe::OnMyContactUpdate, this, CommandMenuId("operator_mycontact_update"));
    Bind(wxEVT_MENU, &DAXCframe::OnAddMyContact, this, CommandMenuId("buddy_addmycontact"));
    Bind(wxEVT_MENU, &DAXCframe::OnOrgDownload, this, CommandMenuId("operator_org_download"));
    // These commands share one handler that only tells the user they are not supported. To give
    // one a function, take its name out of this list and bind it by itself.
    for (const char* name : {"operator_media_video", "operator_media_audio", "operator_media_set",
                             "operator_view_notread", "plugins_manager"})
        Bind(wxEVT_MENU, &DAXCframe::OnUnsupportedFunction, this, CommandMenuId(name));
    Bind(wxEVT_MENU, &DAXCframe::OnHelpHelp, this, CommandMenuId("help_help"));
    Bind(wxEVT_MENU, &DAXCframe::OnHelpAbout, this, CommandMenuId("help_about"));
    Bind(wxEVT_MENU, &DAXCframe::OnStatusPersonSet, this, CommandMenuId("status_person_set"));
    Bind(wxEVT_MENU, &DAXCframe::OnStatusSystemSset, this, CommandMenuId("status_system_set"));
    Bind(wxEVT_MENU, &DAXCframe::OnStateOnline, this, CommandMenuId("state_online"));
    Bind(wxEVT_MENU, &DAXCframe::OnOperatorSmsSend, this, CommandMenuId("operator_sms_send"));
    Bind(wxEVT_MENU, &DAXCframe::OnOperatorEmailSend, this, CommandMenuId("operator_email_send"));
    Bind(wxEVT_MENU, &DAXCframe::OnOperatorViewMessage, this, CommandMenuId("operator_view_message"));
    Bind(wxEVT_MENU, &DAXCframe::OnHelpUpdate, this, CommandMenuId("help_update"));
    Bind(wxEVT_MENU, &DAXCframe::OnViewDoc, this, CommandMenuId("operator_view_doc"));
    Bind(wxEVT_MENU, &DAXCframe::OnPhoneStatus, this, CommandMenuId("operator_phone_status"));
    // These are not menu events and are bound without an id. Both handlers skip the event, so
    // other handlers of the same type still get it.
    Bind(jabEVT_JABBER_OFFLINEORG_COME, &DAXCframe::OnOfflineOrgCome, this);
    Bind(jabEVT_JABBER_MYWEBCLIENT, &DAXCframe::OnMyWebClientCome, this);
    BindStatusCommands();
    BindViewCommands();
}

// Takes the commands no specific entry has claimed and offers them to the menu provider. The Skip
// after it lets the search go on to further handlers, whether or not the provider acted on the
// command.
void DAXCframe::OnMenuEvent(wxCommandEvent& event) {
    DaxMenuProvider::GetInstance()->DealWithMenu(event);
    event.Skip();
}

void DAXCframe::OnMyWebClientCome(JabberEvent& event) {
    event.Skip();
}

void DAXCframe::OnMenuExit(wxCommandEvent&) {
    // A nonzero setting quits without asking. With zero the question decides, and any answer but
    // Yes leaves the client running.
    if (GetTalQuitConfim() != 0) {
        QuitApplication();
        return;
    }
    wxMessageDialog ask(this, _("Are you sure to exit?"), _("Warning:"), wxYES_NO | wxICON_INFORMATION);
    if (ask.ShowModal() == wxID_YES) QuitApplication();
}

void DAXCframe::OnUnsupportedFunction(wxCommandEvent&) {
    wxMessageDialog box(this, _("Unsupported function"), _("Information"), wxOK | wxICON_INFORMATION);
    box.ShowModal();
}

// The help pages of the selected language, in the client's own browser
// window: the desktop's handler for web pages cannot be relied on to show one.
void DAXCframe::OnHelpHelp(wxCommandEvent&) {
    LanguageHandler* languages = LanguageHandler::GetInstance();
    const wxString folder = languages->GetLanguageLocal(languages->GetSelected());
    // Without a folder for the selected language there is no page to build a path to, so the
    // command ends silently.
    if (folder.empty()) return;
    HelpFrame::ShowPage(talvix::shell::InstallPath(folder + "/help/index.html"));
}

void DAXCframe::OnHelpAbout(wxCommandEvent&) {
    // ShowModal returns only once the box is closed, which is why the dialog can live on the
    // stack.
    DaxAboutDlg about(nullptr, wxID_ANY, _("About Talvix"), wxDefaultPosition, wxSize(380, 280),
                      wxCAPTION | wxSTAY_ON_TOP | wxCLOSE_BOX | wxSYSTEM_MENU);
    about.ShowModal();
}

void DAXCframe::OnStatusPersonSet(wxCommandEvent&) {
    talvix::shell::ShowSettingsPage(1024, talvix::shell::SettingsPlacement::Centred);
}

void DAXCframe::OnStatusSystemSset(wxCommandEvent&) {
    talvix::shell::ShowSettingsPage(DAXSetFrm::PAGE_SYSTEM, talvix::shell::SettingsPlacement::Centred);
}

void DAXCframe::OnStateOnline(wxCommandEvent&) {
    // Automatic replies are switched off before the presence changes. The 0 is the type that
    // LookOfPresence shows as online.
    SetAutoReply(false);
    PresenceManager::GetInstance()->SetMyPresence(0);
}

void DAXCframe::OnOperatorSmsSend(wxCommandEvent&) {
    DaxSmsManager::SendSms(wxEmptyString, wxEmptyString);
}

void DAXCframe::OnOperatorEmailSend(wxCommandEvent&) {
    DaxEmailManager::SendEmail(wxEmptyString, wxEmptyString);
}

void DAXCframe::OnOperatorViewMessage(wxCommandEvent&) {
    // Asks for the history under the full JID, resource included. After an offline sign-in
    // OpenOwnHistory ignores that choice and uses the offline account's JID.
    MsgManager::GetInstance()->ShowMsgMgrPanel(talvix::shell::OpenOwnHistory(this, talvix::shell::HistoryOwner::FullJid),
                                               1, wxEmptyString);
}

void DAXCframe::OnHelpUpdate(wxCommandEvent&) {
    // Set before CheckUpdate runs, so that whatever the check reads from it already reflects a
    // request made by hand.
    m_isManualUpdate = true;
    CheckUpdate();
}

// The download folder: a relative one lies under the application folder.
void DAXCframe::OnViewDoc(wxCommandEvent&) {
    const wxString path = talvix::shell::PrepareDownloadFolder(GetDownFilePath(), talGetAppFolder());
    // An empty path means that the folder could not be prepared. The message names the folder as
    // configured, since there is no resolved path to show.
    if (path.empty()) {
        wxMessageBox(wxString::Format(_("Cannot create the folder %s."), GetDownFilePath()), _("Message:"), wxOK);
        return;
    }
    DoOpenFile(path, this);
}

// Opens the phone server's status page, or brings back the window that already shows it. Every
// early return leaves an existing window untouched.
void DAXCframe::OnPhoneStatus(wxCommandEvent&) {
    if (m_audioServerIp.empty()) {
        wxMessageBox(_("No phone server is configured."), _("Message"), wxOK);
        return;
    }
    wxString address = m_audioServerIp;
    if (!address.Contains("://")) address = "http://" + address;
    if (!address.StartsWith("http://") && !address.StartsWith("https://")) return;
    address += "/panel/index_amp.php";
    // Only one status window is kept. The address built above goes only into a new window; an open
    // one comes back with the page it has. It is restored first if it was iconized, and then
    // shown.
    if (QPhoneStatusFrame* open = QPhoneStatusFrame::GetCurrent()) {
        if (open->IsIconized()) open->Restore();
        open->Show();
        return;
    }
    // Allocated on the heap because the window must outlive this handler, which returns right
    // after showing it.
    auto* frame = new QPhoneStatusFrame(address, 0, _("Phone Status"), wxDefaultPosition, wxSize(800, 600));
    frame->Centre(wxBOTH);
    frame->Show();
}

// Works in two stages. The first call only fetches the cooperation window and gives it a size;
// later calls move it, to a computed place beside the main window when `dock` is true and back to
// the saved position when it is false. A window that exists but is hidden is left alone.
void DAXCframe::ShowWebPhone(bool dock) {
    if (m_cooperationFrame && !m_cooperationFrame->IsShown()) return;
    const wxRect client = wxGetClientDisplayRect();
    if (!m_cooperationFrame) {
        // Forgotten when the user closes it: the next call makes a new one.
        m_cooperationFrame = DaxCooperationFrm::GetInstance();
        // Leaves room for the main window's width: on a display area 1920 wide with a main window
        // 300 wide, this window becomes 1620 wide.
        m_cooperationFrame->SetSize(client.x, client.y + 2, client.width - GetSize().x, client.height);
        return;
    }
    // Must be read before the Move below, which would lose the old position. Calls that dock and
    // calls that undock are expected to alternate, since each docking call replaces the saved
    // position.
    if (dock) m_cooperationSavedPos = m_cooperationFrame->GetPosition();
    auto* frame = dynamic_cast<wxTopLevelWindow*>(m_cooperationFrame.get());
    // A maximized window is not moved. If the cast gives null the test is passed over and the move
    // goes ahead.
    if (frame && frame->IsMaximized()) return;
    talvix::shell::CooperationInput in;
    in.displayWidth = wxGetDisplaySize().x;
    in.mainPos = GetScreenPosition();
    in.mainSize = GetSize();
    in.cooperationSize = m_cooperationFrame->GetSize();
    // The value from the previous call goes in and the new one is stored below. This happens when
    // undocking too, although place.pos is not used then.
    in.lastRight = m_cooperationRight;
    const talvix::shell::CooperationPlace place = talvix::shell::ComputeCooperationPlace(in);
    m_cooperationRight = place.right;
    m_cooperationFrame->Move(dock ? place.pos : m_cooperationSavedPos);
    m_cooperationFrame->Show();
}

void DAXCframe::ShowMainPanel(bool show) {
    // Panel and menu bar change together or not at all. ReLayout comes last so that it works with
    // the final visibility of both.
    if (!m_panelHolder || !m_menuBar) return;
    m_panelHolder->Show(show);
    m_menuBar->Show(show);
    ReLayout();
}

void DAXCframe::NewUrlPage(const wxString& url) {
    // Without a work panel the request is dropped; the URL is not kept for later.
    if (m_workPanel) m_workPanel->OpenUrl(url, _("Blank Page"));
}
