// The main window's sign-in lifecycle: sign-in, loss of the connection, idle watch and password prompt.
#include "DAXCframe.h"

#include <dlfcn.h>

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/dynlib.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "ChatWindowConfig.h"
#include "DAXSetFrm.h"
#include "DaxFrmLogin.h"
#include "DaxFrmMain.h"
#include "DaxJabberJob.h"
#include "DaxLockCenter.h"
#include "DaxMainWorkPanel.h"
#include "DaxNetFaxManager.h"
#include "DaxRecordManager.h"
#include "DaxWaitPanel.h"
#include "DaxZoomConfig.h"
#include "InterceptorHelper.h"
#include "InterfaceLabelsManager.h"
#include "JabberEvent.h"
#include "JabberEventTypes.h"
#include "LectureManager.h"
#include "MainWindowEmbedding.h"
#include "MsnCenter.h"
#include "OfflineMsgFrm.h"
#include "OrgDownload.h"
#include "OstrelManager.h"
#include "MessageManager.h"
#include "RecordsMessageStore.h"
#include "OuterLinkerManager.h"
#include "PersonalSettingManager.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "SessionNotices.h"
#include "SettingsPage.h"
#include "ShellEvents.h"
#include "SignInRules.h"
#include "bmPhoneControlCenter.h"
#include "vncServerManger.h"
#include "vncViewerManger.h"

using talvix::shell::HookEmbedded;

long DAXCframe::lastMoveTime = 0;
long DAXCframe::lastMoveTime_Lock = 0;

namespace {

// The keyboard watch, loaded once by absolute path at the first sign-in.
std::unique_ptr<wxDynamicLibrary> keyHookLibrary;
bool firstLoginMove = true;

// The library beside this client library.
wxString KeyWatchPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&KeyWatchPath), &info) == 0 || !info.dli_fname) return wxString();
    wxFileName self(wxString::FromUTF8(info.dli_fname));
    self.MakeAbsolute();
    return wxFileName(self.GetPath(), "libkeywatch.so").GetFullPath();
}

// The keyboard watch saw a key; runs on the watch's thread, so it only
// queues a call to the GUI thread (thread-safe), which posts the event to
// the application's top window when there is one.
void HookStatusCallback() {
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app) return;
    app->CallAfter([] {
        auto* gui = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
        wxWindow* top = gui ? gui->GetTopWindow() : nullptr;
        if (!top) return;
        wxCommandEvent event(talEVT_USER_ACTIVITY, 0);
        top->GetEventHandler()->AddPendingEvent(event);
    });
}

void LoadKeyHook() {
    if (keyHookLibrary) return;
    const wxString path = KeyWatchPath();
    if (path.empty() || !wxFileExists(path)) return;
    wxLogNull quiet;  // a missing library or export is skipped
    auto library = std::make_unique<wxDynamicLibrary>(path, wxDL_NOW);
    if (!library->IsLoaded()) return;
    using BeginFn = void (*)();
    using RegFn = void (*)(void (*)());
    if (auto begin = reinterpret_cast<BeginFn>(library->GetSymbol("Beginhook"))) begin();
    if (auto reg = reinterpret_cast<RegFn>(library->GetSymbol("RegStatusEvent"))) reg(&HookStatusCallback);
    keyHookLibrary = std::move(library);
}

int OwnPresence() {
    Presence* own = PresenceManager::GetInstance()->GetMyPresence();
    return own ? static_cast<int>(own->GetType()) : 2;
}

talvix::shell::IdleSettings ReadIdleSettings() {
    talvix::shell::IdleSettings s;
    s.autoAway = GetConfig_Int("status", "AutoAway", 1) != 0;
    s.awayMinutes = GetConfig_Int("status", "AutoAwayTime", 5);
    s.autoLock = GetConfig_Int("status", "AutoLock", 0) != 0;
    s.lockMinutes = GetConfig_Int("status", "AutoLockTime", 10);
    s.awayAutoBack = GetConfig_Int("status", "AwayAutoBack", 1) != 0;
    return s;
}

}  // namespace

void DAXCframe::ReleaseKeyHook() {
    if (!keyHookLibrary) return;
    using UnhookFn = void (*)();
    if (auto unhook = reinterpret_cast<UnhookFn>(keyHookLibrary->GetSymbol("Unhook"))) unhook();
    keyHookLibrary.reset();
}

void DAXCframe::OnSignInStarted(JabberEvent& event) {
    event.Skip();
    // The web process of the first browser page takes longer to start than
    // the server takes to answer: start it now, hidden, so that the page
    // opens at once in the signed-in panel.
    if (m_mainPanel) m_mainPanel->PrepareFirstBrowserPage();
}

void DAXCframe::OnLoginSuccess(JabberEvent& event) {
    event.Skip();
    // A download cut short by the last session leaves no writer behind.
    OrgDownload::GetInstance()->SetIsWriting(false);
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    records->SetRecordPath(DaxJabberJob::GetInstance()->GetUserLocal());
    // Received messages are acknowledged to the server once stored here.
    chatkernel::SetMessageStore(RecordsMessageStore());
    if (!records->ReSetRecordConn()) {
        // Nothing this stream brings can be stored, so nothing of it is
        // acknowledged: it ends, and the server keeps what it holds for the
        // next one (the store's bar says why and tries the records again).
        CallAfter([] { DaxJabberJob::GetInstance()->EndStreamUnstored(); });
    }
    UpdateMenus();
    if (m_mainPanel) {
        if (!GetTalLoadCompleted()) m_mainPanel->SetDefaultStatus();
        m_mainPanel->ShowDefaultWindow();
    }
    m_isLoginSuccess = true;
    PresenceManager* presence = PresenceManager::GetInstance();
    if (OwnPresence() != presence->GetNextPresence()) presence->SetMyPresence(presence->GetNextPresence());
    LoadKeyHook();
    if (m_mainPanel && m_mainPanel->IsCallCenterConfig() == 0 && firstLoginMove) {
        MoveRemainPos();
        firstLoginMove = false;
    }
    OuterLinkerManager::GetInstance()->Load();
    if (GetMsnAutoLog() && !MsnCenter::GetInstance()->GetMyMsnAccount().empty()) {
        if (std::unique_ptr<IMsn> msn = CreateIMsn(0)) msn->AutoLogin();
    }
    // Post-login requests to the plug-ins and the core, in this order: message
    // types, the fax configuration, the personal settings.
    OstrelManager::GetInstance()->GetMsgType(wxEmptyString);
    DaxNetFaxManager::GetInstance()->GetNetFaxConfig();
    PersonalSettingManager::GetInstance()->GetPersonalSetting();
    // The rooms the user is in are entered again, with what was written meanwhile.
    MessageManager::GetInstance()->RejoinRooms();
}

void DAXCframe::OnLoginOffline(wxCommandEvent& event) {
    event.Skip();
    MoveRemainPos();
}

void DAXCframe::MoveRemainPos() {
    if (HookEmbedded() || GetEnableCallCenter() || GetMyUserRole() == 2) return;
    DaxZoomConfig* zoom = DaxZoomConfig::GetInstance();
    if (!zoom->IsOk()) return;
    const wxPoint pos = zoom->GetMainPos();
    const wxSize display = FitMinSizeToDisplay().GetSize();
    const wxSize size = zoom->GetMainSize(display);
    // A size kept from a larger screen is made to fit this one's usable
    // area, and the place is pulled onto the display for the size the
    // window then has.
    if (size != wxDefaultSize) SetSize(wxSize(std::min(size.x, display.x), std::min(size.y, display.y)));
    if (pos != wxPoint(DaxZoomConfig::kNoPosition, DaxZoomConfig::kNoPosition))
        Move(talvix::shell::ClampRemainPos(pos, GetSize(), display));
}

void DAXCframe::OnLoginError(JabberEvent& event) {
    event.Skip();
    m_isLoginSuccess = false;
    m_statusTimer.Stop();
    lastMoveTime = 0;
    if (event.GetInt() == LOGIN_ERROR_CLIENT_TOO_OLD) {
        const int answer = wxMessageBox(_("You must update your version to up-to-date before loading! Whether do you update now?"),
                                        _("Tip"), wxOK | wxCANCEL, nullptr);
        if (answer == wxOK) CheckUpdate();
    }
}

void DAXCframe::OnConnectionLost(JabberEvent& event) {
    event.Skip();
    if (m_offlineTimer.IsRunning()) m_offlineTimer.Stop();
    // A call cannot outlive the session it was signalled over.
    bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
    if (phone->GetCallState() != 0) {
        wxCommandEvent none;
        phone->OnCallHangUp(none);
        phone->OnP2PHangUp();
    }
    m_statusTimer.Stop();
    lastMoveTime = 0;
    m_isLoginSuccess = false;
    // The session's caches; the plug-in's lectures and labels last, so the
    // next sign-in asks again. (The organisation data forgets its pending
    // requests on the same event; mail servers keep no cache here.)
    OfflineMsgFrm::Get()->DeleteAllListMessage();
    vncServerManger::ReleaseServer();
    vncViewerManger::ReleaseClient();
    ClearRooms();
    MessageManager::GetInstance()->RoomsLeft();
    LectureManager::GetInstance()->PersisteClearLecture();
    InterfaceLabelsManager::GetInstance()->PersisteClearlabels();
}

void DAXCframe::OnLoadComplete(wxCommandEvent& event) {
    event.Skip();
    if (m_waitPanel) m_waitPanel->Hide();
    if (m_loginPanel) m_loginPanel->Hide();
    const bool callCenter =
        (GetEnableCallCenter() || GetMyUserRole() == 2) && m_workPanel && !m_workPanel->IsShown();
    if (callCenter) StartCallCenterLayout();
    if (m_mainPanel) m_mainPanel->Show();
    UpdateMenus();
    if (!GetTalLoadCompleted()) SetTalLoadCompleted(true);
    m_statusTimer.Start(1000);
    if (!m_offlineTimer.IsRunning()) m_offlineTimer.StartOnce(20000);
    // The call-centre layout has placed the pages already.
    if (!callCenter) ReLayout();
}

void DAXCframe::OnCallCenterEnable(wxCommandEvent& event) {
    event.Skip();
    // The rights may arrive after the organisation loaded: lay out for the call centre then.
    if ((GetEnableCallCenter() || GetMyUserRole() == 2) && GetTalLoadCompleted() && m_workPanel &&
        !m_workPanel->IsShown())
        StartCallCenterLayout();
}

void DAXCframe::OnStatusTimer(wxTimerEvent& event) {
    event.Skip();
    if (!m_isLoginSuccess) return;
    const long now = static_cast<long>(wxGetUTCTime());
    const wxPoint mouse = wxGetMousePosition();
    const bool moved = mouse != m_lastMousePos;
    if (moved) {
        lastMoveTime = now;
        lastMoveTime_Lock = now;
        m_lastMousePos = mouse;
    }
    talvix::shell::IdleTick tick;
    tick.now = now;
    tick.moved = moved;
    tick.presence = OwnPresence();
    tick.isAutoAway = m_isAutoAway;
    tick.lastMoveTime = lastMoveTime;
    tick.lastMoveTimeLock = lastMoveTime_Lock;
    const talvix::shell::IdleDecision d = talvix::shell::DecideIdle(tick, ReadIdleSettings());
    m_isAutoAway = d.isAutoAway;
    lastMoveTime = d.lastMoveTime;
    lastMoveTime_Lock = d.lastMoveTimeLock;
    if (d.setAway) PresenceManager::GetInstance()->SetMyPresence(1);
    if (d.setAvailable) PresenceManager::GetInstance()->SetMyPresence(0);
    if (d.lock) DaxLockCenter::GetInstance()->LockDax();
}

void DAXCframe::OnUserChangeStatus(wxCommandEvent&) {
    if (!m_isLoginSuccess) return;
    const int type = OwnPresence();
    // Typing counts as activity for the screen lock as much as the mouse does.
    lastMoveTime_Lock = static_cast<long>(wxGetUTCTime());
    if (type != 1) {
        lastMoveTime = 0;
    } else if (m_isAutoAway && ReadIdleSettings().awayAutoBack) {
        PresenceManager::GetInstance()->SetMyPresence(0);
        lastMoveTime = 0;
        m_isAutoAway = false;
    }
}

void DAXCframe::OnCheckPass(JabberEvent& event) {
    event.Skip();
    m_checkPassTimer.Start(kCheckPassPeriodMs);
}

void DAXCframe::OnInitPwdProg(wxTimerEvent&) {
    // The prompt waits for the loaded client and for no modal loop above the main one.
    if (InterceptorHelper::execute("IsNotMainLoopActive") != 0 || !GetTalLoadCompleted()) return;
    m_checkPassTimer.Stop();
    talvix::shell::ShowSettingsPage(DAXSetFrm::PAGE_PASSWORD, talvix::shell::SettingsPlacement::Centred);
}

void DAXCframe::OnOfflineTimer(wxTimerEvent& event) {
    event.Skip();
    m_offlineTimer.Stop();
    // The count answers later, as jabEVT_JABBER_OFFLINE_NUM to the main panel.
    chatkernel::RequestOfflineMessageCount();
    LoadUnReadMessage();
}
