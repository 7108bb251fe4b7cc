#include "DAXCframe.h"
#include "ScreenDlg.h"

#include <algorithm>
#include <dlfcn.h>

#include <memory>

#include <wx/dynlib.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DAXSetFrm.h"
#include "ChatWindowConfig.h"
#include "ClientEventTypes.h"
#include "DAXCFrameSniffing.h"
#include "DAXCSniffingManager.h"
#include "DaxBaseShowSetting.h"
#include "DaxChatRoom.h"
#include "DaxEmailManager.h"
#include "DaxFrmLogin.h"
#include "DaxFrmMain.h"
#include "DaxHotKeyEvent.h"
#include "DaxHotKeyMonitor.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxLockCenter.h"
#include "DaxMainFrame.h"
#include "DaxMainWorkPanel.h"
#include "DaxMenuProvider.h"
#include "DaxRecentConnectController.h"
#include "DaxRecordManager.h"
#include "DaxNetFaxManager.h"
#include "DaxSkinResource.h"
#include "DaxSmsManager.h"
#include "MsnCenter.h"
#include "DaxTalkFrmProxy.h"
#include "DaxTaskBarManager.h"
#include "DaxWaitPanel.h"
#include "DaxZoomConfig.h"
#include "DaxcTalkFrmProxyImp.h"
#include "InterceptorHelper.h"
#include "InterfaceLabelsManager.h"
#include "JabberEventTypes.h"
#include "LectureManager.h"
#include "MessageManager.h"
#include "OfflineMsgFrm.h"
#include "NetFaxTransferManager.h"
#include "OrgDownload.h"
#include "OrgCacheEvents.h"
#include "OstrelManager.h"
#include "PresenceManager.h"
#include "Presence.h"
#include "SessionWindow.h"
#include "SettingsPage.h"
#include "ShellEvents.h"
#include "SignInRules.h"
#include "SignInStartedEvent.h"
#include "SignInEvents.h"
#include "SkinWindowEngine.h"
#include "MainFrameLayout.h"
#include "MainMenuStates.h"
#include "MainPanelEvents.h"
#include "PanelEventTypes.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "SkinInfo.h"
#include "DaxSkinManager.h"
#include "DaxUserSimpleInfo.h"
#include "SystemConfigManage.h"
#include "UserRightsManager.h"
#include "wxFlatMenuSkin.h"
#include "wxFlatMenuSkinManager.h"
#include "QGroupManager.h"
#include "qTipFrmManager.h"
#include "wxFlatMenu.h"
#include "wxFlatMenuBar.h"
#include "wxTaskEvent.h"
#include "wxTaskMenuEvent.h"
#include "CheckThread.h"
#include "CloseTips.h"
#include "CodeBlocksEvent.h"
#include "DaxQuitConfirm.h"
#include "DaxUserConfig.h"
#include "DaxWindowManager.h"
#include "FileTransferManager.h"
#include "ForceQuit.h"
#include "AppExit.h"
#include "GarbageCollectThread.h"
#include "InstallPaths.h"
#include "Journal.h"
#include "Manager.h"
#include "OuterLinkerManager.h"
#include "PersonalSettingManager.h"
#include "PluginManager.h"
#include "ProcessStateTable.h"
#include "QuitEventTypes.h"
#include "SelfUpdate.h"
#include "SessionNotices.h"
#include "bmPhoneControlCenter.h"
#include "cbException.h"
#include "cbPlugin.h"
#include "vncServerManger.h"
#include "vncViewerManger.h"
#include "wxFriendDialog.h"

using talvix::shell::DockStep;
using talvix::shell::TopMost;

wxIMPLEMENT_DYNAMIC_CLASS(DAXCframe, wxFrame);

long DAXCframe::lastMoveTime = 0;
long DAXCframe::lastMoveTime_Lock = 0;

namespace {
void JournalStep(const char* step) {
    talvix::JournalNote(step);
}

// The plug-in SDK ends with the main window.
void ReleasePluginSdk() {
    Manager::Get(nullptr, nullptr);
    Manager::Free();
}

enum {
    ID_TIMER_AUTOHIDE = 1303,
    ID_TIMER_STATUS = 1304,
    ID_TIMER_OFFLINE = 1305,
    ID_TIMER_CHECKPASS = 1313,
    ID_MAIN_PANEL = 10052,
    ID_LOGIN_PANEL = 10053
};

bool HookEmbedded() {
    return DAXCSniffingManager::IsEmbedded();
}

// Whether the window's place and size may be remembered now.
bool MayRememberPlace(const wxFrame* frame) {
    return GetTalLoadCompleted() && !frame->IsMaximized() && !frame->IsIconized() && !GetEnableCallCenter() &&
           GetMyUserRole() != 2;
}
}  // namespace

DAXCframe::DAXCframe(wxWindow* parent, long style)
    : m_statusTimer(this, ID_TIMER_STATUS),
      m_autoHideTimer(this, ID_TIMER_AUTOHIDE),
      m_offlineTimer(this, ID_TIMER_OFFLINE),
      m_checkPassTimer(this, ID_TIMER_CHECKPASS) {
    wxFrame::Create(parent, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(20, 20), style);
    m_garbageTarget = std::make_shared<GarbageCollectTarget>();
    m_garbageTarget->frame = this;
    m_pluginMenuIds.reserve(100);
    BindEvents();
    Init();
    Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);

    wxString title = DaxBaseShowSetting::GetInstance()->GetShowContent("mainfrmlabel");
    if (title.empty() && GetLabel().empty()) title = _("Talvix");
    SetLabel(title);
}

DAXCframe::~DAXCframe() {
    {
        std::lock_guard<std::mutex> lock(m_garbageTarget->mutex);
        m_garbageTarget->frame = nullptr;
    }
    if (CheckThread::GetInstance()->GetTarget() == this) CheckThread::GetInstance()->SetTarget(nullptr);
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    for (wxTimer* timer : {&m_autoHideTimer, &m_statusTimer, &m_offlineTimer, &m_checkPassTimer}) {
        if (timer->IsRunning()) timer->Stop();
    }
    DaxRecordManager::GetInstance()->UnRegistAsyncSessionKey(this);
    OfflineMsgFrm::Get()->DeleteAllListMessage();
    MessageManager::GetInstance()->CloseBroadcastRecDlg();
    // The libraries keep plain pointers to this window: none may outlive it.
    if (GetTalkFrmProxy() == m_talkFrameProxy.get()) SetTalkFrmProxy(nullptr);
    m_talkFrameProxy.reset();
    DaxHotKeyMonitor::Get()->Detach(this);
    DaxTaskBarManager::GetInstance()->ForgetWindow(this);
    if (DaxLockCenter::GetInstance()->GetMainFrm() == this) DaxLockCenter::GetInstance()->RegistMainFrm(nullptr);
    QGroupManager::GetInstance(1)->Release();  // the groups belong to the signed-in user of this window
    m_pluginMenuIds.clear();
}

void DAXCframe::BindEvents() {
    BindMenuCommands();
    BindSideWindowCommands();
    Bind(wxEVT_UPDATE_UI, &DAXCframe::OnUpdateStayTop, this, wxXmlResource::GetXRCID("stay_on_top"));
    Bind(wxEVT_CLOSE_WINDOW, &DAXCframe::OnApplicationClose, this);
    Bind(talEVT_CMD_COLLECTGARBAGE, &DAXCframe::OnCollectGarbage, this);
    Bind(cbEVT_PLUGIN_ATTACHED, &DAXCframe::OnPluginLoaded, this);
    Bind(daxEVT_QUITTALVIX, &DAXCframe::OnLockQuitTalvix, this);
    Bind(wxEVT_MOVE, &DAXCframe::OnMove, this);
    Bind(wxEVT_SIZE, &DAXCframe::OnSize, this);
    Bind(wxEVT_TASK_MSG, &DAXCframe::OnTaskCommand, this);
    Bind(wxEVT_TASK_MENU_MSG, &DAXCframe::OnTaskMenu, this);
    Bind(cltEVT_SHOW_SESSION, &DAXCframe::OnShowSession, this);
    Bind(jabEVT_JABBER_IQ, &DAXCframe::Swallow, this);
    Bind(jabEVT_JABBER_SIGNIN_STARTED, &DAXCframe::OnSignInStarted, this);
    Bind(jabEVT_JABBER_LOGIN_SUCCESS, &DAXCframe::OnLoginSuccess, this);
    Bind(jabEVT_JABBER_LOGIN_ERROR, &DAXCframe::OnLoginError, this);
    Bind(jabEVT_JABBER_CONNECTION_LOST, &DAXCframe::OnConnectionLost, this);
    Bind(wxEVT_MOUSE_CAPTURE_CHANGED, &DAXCframe::OnMouseAttach, this);
    Bind(wxEVT_ACTIVATE, &DAXCframe::OnActivate, this);
    Bind(wxEVT_ICONIZE, &DAXCframe::OnIconize, this);
    Bind(talEVT_UPDATE_FOUND, &DAXCframe::updateOnlineCheck, this);
    Bind(wxEVT_TIMER, &DAXCframe::OnTimer, this, ID_TIMER_AUTOHIDE);
    Bind(wxEVT_HOTKEY_MSG, &DAXCframe::OnHotKeyEvent, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &DAXCframe::Swallow, this);
    Bind(cltEVT_MAINFRM_STAYONTOP_CHANGED, &DAXCframe::OnStayOnTop, this);
    Bind(talEVT_USER_ACTIVITY, &DAXCframe::OnUserChangeStatus, this);
    Bind(talEVT_UPDATE_NONE, &DAXCframe::OnCheckNoUpdate, this);
    Bind(jabEVT_JABBER_USER_RIGHTS, &DAXCframe::ResetMenus, this);
    Bind(wxEVT_UPDATE_UI, &DAXCframe::OnUpdateCreateVideo, this, wxXmlResource::GetXRCID("operator_createvideo"));
    Bind(wxEVT_UPDATE_UI, &DAXCframe::OnUpdateVideoList, this, wxXmlResource::GetXRCID("operator_videolist"));
    Bind(cltEVT_LOGIN_WITHOUTSERVER, &DAXCframe::OnLoginOffline, this);
    Bind(cltEVT_LOAD_COMPLETE, &DAXCframe::OnLoadComplete, this);
    Bind(talEVT_CALLCENTER_ENABLE_COME, &DAXCframe::OnCallCenterEnable, this);
    Bind(wxEVT_TIMER, &DAXCframe::OnStatusTimer, this, ID_TIMER_STATUS);
    Bind(wxEVT_TIMER, &DAXCframe::OnOfflineTimer, this, ID_TIMER_OFFLINE);
    Bind(jabEVT_JABBER_CHECKPASS_COME, &DAXCframe::OnCheckPass, this);
    Bind(wxEVT_TIMER, &DAXCframe::OnInitPwdProg, this, ID_TIMER_CHECKPASS);
    Bind(jabEVT_JABBER_VOICE_COME, &DAXCframe::OnVoice, this);
}

void DAXCframe::Init() {
    m_mainPanel = nullptr;
    m_waitPanel = nullptr;
    m_pluginToolBar = nullptr;
    m_menuBar = nullptr;
    m_panelHolder = nullptr;
    m_cooperationFrame.Release();
    m_workPanel = nullptr;
    m_pluginSettingsMenu = nullptr;
    m_pluginsMenu = nullptr;
    m_loginPanel = nullptr;
    m_isClosing = false;
    m_isAutoAway = false;
    m_isLoginSuccess = false;
    m_isManualUpdate = false;
    SetForceQuit(false);

    m_stayOnTop = GetConfig_MainFrmAlwaysStaytop();
    m_job = DaxJabberJob::GetInstance();

    // Registered in this order; the rest of the main window's event types
    // join as the IM core offers them.
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    centre->Register(this, jabEVT_JABBER_IQ, "DAXCframe", "jabEVT_JABBER_IQ");
    centre->Register(this, jabEVT_JABBER_LOGIN_SUCCESS, "DAXCframe", "jabEVT_JABBER_LOGIN_SUCCESS");
    centre->Register(this, jabEVT_JABBER_LOGIN_ERROR, "DAXCframe", "jabEVT_JABBER_LOGIN_ERROR");
    centre->Register(this, jabEVT_JABBER_SIGNIN_STARTED, "DAXCframe", "jabEVT_JABBER_SIGNIN_STARTED");
    centre->Register(this, jabEVT_JABBER_CONNECTION_LOST, "DAXCframe", "jabEVT_JABBER_CONNECTION_LOST");
    centre->Register(this, cltEVT_MAINFRM_STAYONTOP_CHANGED, "DAXCframe", "cltEVT_MAINFRM_STAYONTOP_CHANGED");
    centre->Register(this, cltEVT_SHOW_SESSION, "DAXCframe", "cltEVT_SHOW_SESSION");
    centre->Register(this, jabEVT_JABBER_USER_RIGHTS, "DAXCframe", "jabEVT_JABBER_USER_RIGHTS");
    centre->Register(this, cltEVT_LOGIN_WITHOUTSERVER, "DAXCframe", "cltEVT_LOGIN_WITHOUTSERVER");
    centre->Register(this, cltEVT_LOAD_COMPLETE, "DAXCframe", "cltEVT_LOAD_COMPLETE");
    centre->Register(this, jabEVT_JABBER_MYWEBCLIENT, "DAXCframe", "jabEVT_JABBER_MYWEBCLIENT");
    centre->Register(this, jabEVT_JABBER_OFFLINEORG_COME, "DAXCframe", "jabEVT_JABBER_OFFLINEORG_COME");
    centre->Register(this, talEVT_CALLCENTER_ENABLE_COME, "DAXCframe", "talEVT_CALLCENTER_ENABLE_COME");
    centre->Register(this, jabEVT_JABBER_CHECKPASS_COME, "DAXCframe", "jabEVT_JABBER_CHECKPASS_COME");
    centre->Register(this, jabEVT_JABBER_VOICE_COME, "DAXCframe", "jabEVT_JABBER_VOICE_COME");

    DaxRecordManager::GetInstance()->RegistAsyncSessionKey(this);
    m_dock = talvix::shell::DockState();
    m_autoHideTimer.Start(300);
    CheckUpdate();
    DaxLockCenter::GetInstance()->RegistMainFrm(this);
    m_isLockQuit = false;
}

bool DAXCframe::Create(wxWindow*, int, const wxString&, const wxPoint&, const wxSize&, long) {
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    CreateControls();
    if (!HookEmbedded()) Centre(wxBOTH);
    m_pluginSettingsMenu = nullptr;
    CreateDAX();
    ScanForPlugins();
    SkinWindowEngine::Get()->Attach(this, "Main_Frame", SkinWindowEngine::kFrame, 0);
    RegisterNotices();
    return true;
}

void DAXCframe::CreateControls() {
    if (DAXCFrameSniffing* hook = DAXCSniffingManager::GetInstance()->GetDaxcframeSniffing()) {
        if (hook->CreateControl(this)) {
            if (m_panelHolder) m_panelHolder->Bind(wxEVT_SIZE, &DAXCframe::OnSize, this);
            return;
        }
    }
    DaxHotKeyMonitor::Get()->Attach(this);
    DaxHotKeyMonitor::Get()->LoadHotKey();

    if (!m_panelHolder) {
        m_panelHolder = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    }
    m_mainPanel = new DaxFrmMain(m_panelHolder, ID_MAIN_PANEL, wxDefaultPosition, wxSize(193, 500), 0);
    m_mainPanel->Hide();

    m_talkFrameProxy = std::make_unique<DaxcTalkFrmProxyImp>(m_panelHolder, this);
    SetTalkFrmProxy(m_talkFrameProxy.get());

    m_loginPanel = new DaxFrmLogin(m_panelHolder, ID_LOGIN_PANEL, wxDefaultPosition, wxSize(225, 500), 0);
    m_loginPanel->Show();

    m_waitPanel = new DaxWaitPanel(m_panelHolder, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_waitPanel->Show(false);

    const wxSize minSize = GetMainFrmMinSize();
    SetMinSize(minSize);
    // A window created at its placeholder size starts at the width the skin's
    // main panel is drawn for (settings [Windows] MainFrmWidth/MainFrmHeight),
    // never below the minimum.
    const wxSize startSize(GetConfig_Int(wxT("Windows"), wxT("MainFrmWidth"), 300),
                           GetConfig_Int(wxT("Windows"), wxT("MainFrmHeight"), 640));
    SetSize(wxSize(std::max({GetSize().x, minSize.x, startSize.x}), std::max({GetSize().y, minSize.y, startSize.y})));

    if (m_stayOnTop && !HasFlag(wxSTAY_ON_TOP)) SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);

    if (InterceptorHelper::execute("GetWorkMode") != 0) SetMyUserRole(2);

    m_workPanel = new DaxMainWorkPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 4);
    m_workPanel->Hide();

    DaxRecentConnectController::Get()->Release();
}

void DAXCframe::CreateDAX() {
    // The plug-in SDK posts its plug-in events to this window.
    Manager::Get(this, nullptr);
    CreateMenubar();
}

// ---- layout -------------------------------------------------------------------

void DAXCframe::ReLayout() {
    if (m_workPanel && m_workPanel->IsShown()) {
        RelayoutCallCenter();
        return;
    }
    std::optional<int> menuHeight;
    if (m_menuBar) menuHeight = m_menuBar->GetSize().y;
    const talvix::shell::PageLayout layout =
        talvix::shell::ComputeReLayout(GetClientSize(), GetSize(), menuHeight, m_panelHolder != nullptr);
    const int mode = m_menuBar ? wxSIZE_AUTO : 0;
    if (layout.menuBar) m_menuBar->SetSize(*layout.menuBar, wxSIZE_AUTO);
    if (layout.holder) m_panelHolder->SetSize(layout.holder->x, layout.holder->y, layout.holder->width,
                                              layout.holder->height, mode);
    if (layout.pages) {
        const wxRect& r = *layout.pages;
        for (wxWindow* page : {static_cast<wxWindow*>(m_mainPanel), static_cast<wxWindow*>(m_loginPanel),
                               static_cast<wxWindow*>(m_waitPanel)}) {
            if (page) page->SetSize(r.x, r.y, r.width, r.height, mode);
        }
    }
}

void DAXCframe::RelayoutCallCenter() {
    if (!m_workPanel || !m_workPanel->IsShown()) return;
    talvix::shell::CallCenterInput in;
    in.framePos = GetPosition();
    in.outerSize = GetSize();
    in.clientSize = GetClientSize();
    in.hasHolder = m_panelHolder != nullptr;
    in.holderShown = m_panelHolder && m_panelHolder->IsShown();
    if (m_menuBar) in.menuBarSize = m_menuBar->GetSize();
    in.workAreaSize = m_workAreaSize;
    in.mainOnRight = GetMainOrgDirection();
    const talvix::shell::CallCenterLayout layout = talvix::shell::ComputeCallCenterLayout(in);
    if (layout.frame) SetSize(*layout.frame);
    if (layout.workPanel) {
        const wxRect& r = *layout.workPanel;
        m_workPanel->SetSize(r.x, r.y, r.width, r.height, r.x == wxDefaultCoord ? 0 : wxSIZE_AUTO);
    }
    if (layout.menuBarPos && m_menuBar) m_menuBar->Move(*layout.menuBarPos);
    if (layout.holder) m_panelHolder->SetSize(*layout.holder);
    if (layout.mainPage && m_mainPanel) m_mainPanel->SetSize(*layout.mainPage);
}

void DAXCframe::StartCallCenterLayout() {
    const wxSize display = DisplayGeometry().GetSize();
    m_workAreaSize = talvix::shell::ComputeCallCenterWorkArea(display);
    const int width = GetMainFrmMinSize().x;
    SetSize(wxSize(width, m_workAreaSize.y));
    const int clientHeight = GetClientSize().y;
    if (!m_menuBar) return;
    const int menuHeight = m_menuBar->GetSize().y;
    m_menuBar->SetSize(0, 0, width, menuHeight);
    if (!m_panelHolder) return;
    m_panelHolder->SetSize(0, menuHeight, width, clientHeight - menuHeight);
    if (m_mainPanel) m_mainPanel->SetSize(0, 0, width, clientHeight - menuHeight);
}

wxRect DAXCframe::DisplayGeometry() const {
    const int index = wxDisplay::GetFromWindow(this);
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetGeometry();
}

void DAXCframe::ShowCallCenterPanel(bool show) {
    if (!m_workPanel) return;
    if (show) {
        m_workPanel->Show();
        RelayoutCallCenter();
        return;
    }
    m_workPanel->Hide();
    const int holderWidth = m_panelHolder ? m_panelHolder->GetSize().x : GetSize().x;
    SetSize(talvix::shell::ComputeNarrowedFrame(GetPosition(), GetSize().y, m_workPanel->GetSize().x, holderWidth));
}

void DAXCframe::ShowWaitPanel(bool wait) {
    if (wait) {
        if (m_loginPanel) m_loginPanel->Hide();
        if (m_mainPanel) m_mainPanel->Hide();
        if (m_waitPanel) m_waitPanel->Show(true);
    } else {
        if (m_waitPanel) m_waitPanel->Show(false);
        if (m_mainPanel) m_mainPanel->Hide();
        if (m_loginPanel) m_loginPanel->Show();
    }
}

// ---- window events -----------------------------------------------------------

void DAXCframe::OnSize(wxSizeEvent& event) {
    ReLayout();
    if (MayRememberPlace(this)) DaxZoomConfig::GetInstance()->SaveMainSize(GetSize());
    event.Skip();
}

void DAXCframe::OnMove(wxMoveEvent& event) {
    if (m_mainPanel) m_mainPanel->OnMove(event);
    if (MayRememberPlace(this)) DaxZoomConfig::GetInstance()->SaveMainPos(GetPosition());
    event.Skip();
}

void DAXCframe::OnMouseAttach(wxMouseCaptureChangedEvent&) {
    if (!m_mainPanel) return;
    wxMoveEvent move;
    m_mainPanel->OnMove(move);
}

bool DAXCframe::HasTray() const {
    return DaxTaskBarManager::GetInstance()->HasTaskBar();
}

void DAXCframe::OnIconize(wxIconizeEvent& event) {
    // A minimised main window lives in the tray; without a tray it stays
    // minimised on the task bar, where the user can find it again.
    if (event.IsIconized() && HasTray()) Show(false);
}

void DAXCframe::OnMinsizeboxClicked() {
    if (HasTray()) {
        Show(false);
    } else {
        Iconize(true);
    }
}

void DAXCframe::OnActivate(wxActivateEvent& event) {
    event.Skip();
}

// ---- edge docking and bringing to the front ---------------------------------------

void DAXCframe::SetTopMost(bool topMost) {
    const long style = GetWindowStyleFlag();
    if (topMost) {
        if (!(style & wxSTAY_ON_TOP)) SetWindowStyleFlag(style | wxSTAY_ON_TOP);
        Raise();
    } else if (style & wxSTAY_ON_TOP) {
        SetWindowStyleFlag(style & ~wxSTAY_ON_TOP);
    }
}

void DAXCframe::ApplyDockStep(const DockStep& step) {
    if (step.move) Move(*step.move);
    if (step.topMost == TopMost::Set) SetTopMost(true);
    if (step.topMost == TopMost::Clear) SetTopMost(false);
    m_dock = step.state;
}

void DAXCframe::OnTimer(wxTimerEvent& event) {
    event.Skip();
    if (HookEmbedded()) {
        m_autoHideTimer.Stop();
        return;
    }
    DockTick(wxGetMousePosition());
}

void DAXCframe::DockTick(const wxPoint& mouse) {
    if (IsMaximized() || (m_workPanel && m_workPanel->IsShown())) return;
    talvix::shell::DockInput in;
    in.pos = GetPosition();
    in.size = GetSize();
    in.display = wxGetDisplaySize();
    in.mouse = mouse;
    in.stayOnTop = m_stayOnTop;
    // Read only when the window could dock: the setting lives in a file.
    const bool offEdge = in.pos.y > 0 && in.pos.x > 0 && in.pos.x <= in.display.x - in.size.x;
    in.autoHide = !offEdge && !m_dock.hiding && !m_dock.forceShow && GetConfig_MainFrmAutoHide();
    ApplyDockStep(talvix::shell::ComputeDockTick(in, m_dock));
}

void DAXCframe::ForceShow(int duration) {
    ApplyDockStep(talvix::shell::ComputeForceShow(GetPosition(), m_stayOnTop, m_dock, duration));
}

void DAXCframe::ShowMainFrmOnTop() {
    if (HookEmbedded()) return;
    if (!IsShown()) {
        Restore();
        Show(true);
        SetTopMost(true);
        if (!m_stayOnTop) SetTopMost(false);
    } else if (TestIsHiding()) {
        ForceShow(3000);
    } else {
        SetTopMost(true);
        if (!m_stayOnTop) SetTopMost(false);
    }
    if (IsIconized()) Restore();
}

void DAXCframe::OnStayOnTop(wxCommandEvent& event) {
    if (event.GetInt() == 10) {
        ShowMainFrmOnTop();
        return;
    }
    m_stayOnTop = GetConfig_MainFrmAlwaysStaytop();
    const long style = GetWindowStyleFlag();
    if (m_stayOnTop && !(style & wxSTAY_ON_TOP)) SetWindowStyleFlag(style | wxSTAY_ON_TOP);
    if (!m_stayOnTop && (style & wxSTAY_ON_TOP)) SetWindowStyleFlag(style & ~wxSTAY_ON_TOP);
}

void DAXCframe::OnUpdateStayTop(wxUpdateUIEvent&) {
    wxFlatMenu* flat = FlatSubmenuOf("stay_on_top");
    if (!flat) return;
    wxMenu choices;
    DaxMenuProvider::GetInstance()->HandleStayMenu(&choices);
    flat->CoverWithWXMenu(&choices);
}

// ---- tray, hot keys and session activation --------------------------------------------

void DAXCframe::OpenSession(const wxString& id, int kind) {
    talvix::shell::OpenSessionWindow(id, kind);
}

void DAXCframe::OnTaskCommand(wxTaskEvent& event) {
    if (!event.IsActivate()) return;
    if (event.IsSession()) {
        const wxString id = event.GetSessionId();
        OpenSession(id, event.GetSessionKind());
        DaxTaskBarManager::GetInstance()->StopFlashTask(id, 0, wxEmptyString);
        qTipFrmManager::GetInstance()->UnRegister(id);
        return;
    }
    if (!IsMaximized()) Move(talvix::shell::ComputeInsideDisplay(GetPosition(), GetSize(), wxGetDisplaySize()));
    m_dock.hiding = false;
    ShowMainFrmOnTop();
    KeepProgZOrder();
}

void DAXCframe::OnTaskMenu(wxTaskMenuEvent& event) {
    if (event.IsQuit()) {
        if (IsIconized()) ShowMainFrmOnTop();
        QuitApplication();
    } else if (event.IsShow()) {
        ShowMainFrmOnTop();
    }
}

void DAXCframe::OnShowSession(wxCommandEvent& event) {
    DaxTaskBarManager::GetInstance()->StopFlashTask(event.GetString(), 0, wxEmptyString);
}

void DAXCframe::OnHotKeyEvent(DaxHotKeyEvent& event) {
    switch (event.GetHotKey()) {
        case DaxHotKeyMonitor::HOTKEY_SMS:
            if (m_isLoginSuccess) DaxSmsManager::SendSms(wxEmptyString, wxEmptyString);
            break;
        case DaxHotKeyMonitor::HOTKEY_SHOWMAIN:
            DaxTaskBarManager::GetInstance()->LeftDClick();
            break;
        case DaxHotKeyMonitor::HOTKEY_SCREEN:
            if (m_isLoginSuccess) OpenScreenCapture();
            break;
        case DaxHotKeyMonitor::HOTKEY_EMAIL:
            if (m_isLoginSuccess) DaxEmailManager::SendEmail(wxEmptyString, wxEmptyString);
            break;
        default:
            break;
    }
}

// ---- later work: each body is filled by the work that owns it -------------------------------

void DAXCframe::OpenScreenCapture() {
    ScreenDlg capture(nullptr);  // stays on top of every window
    capture.ShowModal();         // the picture, if any, is on the clipboard
}

// ---- menu bar and menu states -----------------------------------------------------------

void DAXCframe::CreateMenubar() {
    if (HookEmbedded()) return;
    std::unique_ptr<wxMenuBar> loaded;
    {
        wxLogNull quiet;  // a missing resource leaves the bar empty
        loaded.reset(wxXmlResource::Get()->LoadMenuBar(nullptr, "main_menu"));
    }
    if (!loaded) loaded = std::make_unique<wxMenuBar>();

    if (!m_menuBar) {
        DaxSkinManager* skins = DaxSkinManager::GetInstance();
        // With no skin installed there is no menu skin either: the bar keeps its own colours.
        if (SkinInfo* info = skins->GetSkinInfo(skins->GetSelectedSkin())) {
            wxFlatMenuSkinManager::GetInstance()->LoadSkin(info->GetSkinMenuFile());
        } else {
            wxFlatMenuSkinManager::GetInstance()->Clear();
        }
        wxFlatMenuSkin* skin = wxFlatMenuSkinManager::GetInstance()->GetMenuSkin("main_menu");
        if (skin) {
            const wxColour border = DaxSkinResource::GetInstance()->GetColour("color_menu_border");
            if (border.IsOk()) skin->SetBorderColour(border);
        }
        m_menuBar = new wxFlatMenuBar(this, wxID_ANY, skin, false, 16);
        m_menuBar->Bind(wxEVT_LEFT_DOWN, &DAXCframe::OnMouseLeftDown, this);
    }

    if (!DaxRecordManager::GetInstance()->GetEnableHistory()) {
        const int id = wxXmlResource::GetXRCID("operator_view_message");
        wxMenu* owner = nullptr;
        if (wxMenuItem* item = loaded->FindItem(id, &owner)) {
            if (owner) owner->Destroy(item);
        }
    }
    m_menuBar->CoverWithWXMenuBar(loaded.get());
    loaded.reset();
    UpdateMenus();
}

void DAXCframe::UpdateMenus() {
    if (!m_menuBar) return;
    talvix::shell::MenuStateInput in;
    const DaxUserSimpleInfo record =
        GetUserSimpleInfo(GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid()));
    in.hasUserRecord = record.IsValid();
    in.userType = record.GetUserType();
    in.mainShown = m_mainPanel && m_mainPanel->IsShown();
    const Presence* presence = PresenceManager::GetInstance()->GetMyPresence();
    in.online = presence && presence->GetType() != PTYPE_OFFLINE;
    if (const UserRightsInfo* video = UserRightsManager::GetInstance()->GetUserRightsInfo("video")) {
        in.hasVideoRight = true;
        in.videoRight = video->GetRightsValue();
    }
    for (const talvix::shell::MenuSetting& step : talvix::shell::ComputeMenuStates(in))
        m_menuBar->Enable(wxXmlResource::GetXRCID(step.name), step.enable);
}

void DAXCframe::StatusChanged() {
    const Presence* presence = PresenceManager::GetInstance()->GetMyPresence();
    if (presence && presence->GetType() != PTYPE_OFFLINE) PresenceManager::GetInstance()->SetNextPresence(presence->GetType());
    UpdateMenus();
}

void DAXCframe::ResetMenus(JabberEvent&) {
    UpdateMenus();
}

void DAXCframe::OnMouseLeftDown(wxMouseEvent& event) {
    if (m_mainPanel) {
        wxMoveEvent move;
        m_mainPanel->OnMove(move);
    }
    event.Skip();
    const wxString state = SystemConfigManage::GetInstance()->GetVideoConferenceState();
    if (state.empty() || talvix::shell::VideoServiceAvailable(state) || !m_menuBar) return;
    for (const char* name : {"operator_createvideo", "operator_videolist"}) {
        if (wxMenuItem* item = m_menuBar->FindMenuItem(wxXmlResource::GetXRCID(name))) item->Enable(false);
    }
}

void DAXCframe::OnUpdateCreateVideo(wxUpdateUIEvent&) {
    if (!m_menuBar) return;
    if (wxMenuItem* item = m_menuBar->FindMenuItem(wxXmlResource::GetXRCID("operator_createvideo")))
        item->Enable(talvix::shell::VideoServiceAvailable(SystemConfigManage::GetInstance()->GetVideoConferenceState()));
}

void DAXCframe::OnUpdateVideoList(wxUpdateUIEvent&) {
    if (!m_menuBar) return;
    if (wxMenuItem* item = m_menuBar->FindMenuItem(wxXmlResource::GetXRCID("operator_videolist")))
        item->Enable(talvix::shell::VideoServiceAvailable(SystemConfigManage::GetInstance()->GetVideoConferenceState()));
}

void DAXCframe::ScanForPlugins() {
    m_pluginMenuIds.clear();
    PluginManager* plugins = Manager::Get(nullptr, nullptr)->GetPluginManager();
    plugins->ScanForPlugins(talvix::shell::InstallPath("plugins"));
    plugins->LoadAllPlugins();
}

void DAXCframe::OnPluginLoaded(CodeBlocksEvent& event) {
    if (cbPlugin* plugin = event.GetPlugin()) DoAddPlugin(plugin);
}

void DAXCframe::DoAddPlugin(cbPlugin* plugin) {
    AddPluginInSettingsMenu(plugin);
    if (plugin->GetType() == cbPlugin::kTypeTool) {
        AddPluginInPluginsMenu(plugin);
        AddPluginInPluginsTool(plugin);
        return;
    }
    try {
        plugin->BuildMenu(GetMenuBar());
    } catch (cbException& error) {
        wxSafeShowMessage(_("Exception"),
                          wxString::Format("An exception has been raised!\n\nThe application encountered an error at "
                                           "%s, on line %d.\nThe error message is:\n\n%s",
                                           error.File, error.Line, error.Message));
    }
    DoAddPluginToolbar(plugin);
}

void DAXCframe::AddPluginInSettingsMenu(cbPlugin* plugin) {
    if (plugin && plugin->GetInfo().hasConfigure)
        AddPluginInMenus(m_pluginSettingsMenu, plugin, &DAXCframe::OnPluginSettingsMenu, -1);
}

void DAXCframe::AddPluginInPluginsMenu(cbPlugin* plugin) {
    if (!m_pluginsMenu) return;
    if (m_pluginsMenu->GetMenuItemCount() == 1) m_pluginsMenu->InsertSeparator(0);
    AddPluginInMenus(m_pluginsMenu, plugin, &DAXCframe::OnPluginsExecuteMenu,
                     static_cast<int>(m_pluginsMenu->GetMenuItemCount()) - 2);
}

void DAXCframe::AddPluginInPluginsTool(cbPlugin* plugin) {
    if (m_pluginToolBar) DoAddPluginToolbar(plugin);
}

void DAXCframe::DoAddPluginToolbar(cbPlugin* plugin) {
    plugin->BuildToolBar(dynamic_cast<wxToolBar*>(m_pluginToolBar));
}

void DAXCframe::AddPluginInMenus(wxMenu* menu, cbPlugin* plugin, MenuHandler handler, int position) {
    if (!plugin || !menu) return;
    const wxString name = plugin->GetInfo().name;
    for (const auto& entry : m_pluginMenuIds) {
        if (entry.second == name && menu->FindItem(entry.first)) return;
    }
    const int id = wxNewId();
    m_pluginMenuIds[id] = name;
    auto* item = new wxMenuItem(menu, id, plugin->GetInfo().title, wxEmptyString);
    if (position < 0) {
        menu->Append(item);
    } else {
        menu->Insert(static_cast<size_t>(position), item);
    }
    Bind(wxEVT_MENU, handler, this, id);
}

void DAXCframe::OnPluginSettingsMenu(wxCommandEvent& event) {
    const wxString name = GetPluginOfMenuId(event.GetId());
    if (!name.empty()) Manager::Get(nullptr, nullptr)->GetPluginManager()->ConfigurePlugin(name);
}

void DAXCframe::OnPluginsExecuteMenu(wxCommandEvent& event) {
    const wxString name = GetPluginOfMenuId(event.GetId());
    if (!name.empty()) Manager::Get(nullptr, nullptr)->GetPluginManager()->ExecutePlugin(name);
}

void DAXCframe::AddToolbarItem(int, const wxString&, const wxString&, const wxString&, const wxString&) {}

void DAXCframe::SetPluginTargets(wxMenu* settingsMenu, wxMenu* pluginsMenu, wxToolBar* toolBar) {
    m_pluginSettingsMenu = settingsMenu;
    m_pluginsMenu = pluginsMenu;
    m_pluginToolBar = toolBar;
}

wxString DAXCframe::GetPluginOfMenuId(int id) const {
    const auto found = m_pluginMenuIds.find(id);
    return found == m_pluginMenuIds.end() ? wxString() : found->second;
}

void DAXCframe::CheckUpdate() {
    CheckThread* check = CheckThread::GetInstance();
    check->SetTarget(this);
    check->Start();
}

void DAXCframe::QuitApplication() {
    // Once only: a second quit would run the release twice, the second time
    // on a destroyed window.
    if (m_isQuitting) return;
    m_isQuitting = true;
    JournalStep("quit 1 QuitApplication hook");
    InterceptorHelper::execute("QuitApplication");
    JournalStep("quit 2 DaxUserConfig::SaveFile");
    DaxUserConfig::GetInstance()->SaveFile();
    JournalStep("quit 3 cltEVT_TALVIX_CLOSED");
    wxCommandEvent closed(cltEVT_TALVIX_CLOSED, 0);
    DaxJabberEventCenter::GetInstance()->SendEvent(closed, 0);
    JournalStep("quit 4 MessageManager::DeleteAllPages");
    MessageManager::GetInstance()->DeleteAllPages();
    JournalStep("quit 5 DaxZoomConfig::Release");
    DaxZoomConfig::Release();
    JournalStep("quit 6 Hide");
    Hide();
    JournalStep("quit 7 GarbageCollectThread");
    auto* thread = new GarbageCollectThread(m_garbageTarget);
    if (thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR) {
        // Without the thread nothing would post the notice: post it now.
        delete thread;
        GarbageCollectThread::PostNotice(*m_garbageTarget);
    }
}

void DAXCframe::OnApplicationClose(wxCloseEvent& event) {
    DaxLockCenter* lock = DaxLockCenter::GetInstance();
    if (!m_isLockQuit && lock->IsLockDax(nullptr)) {
        lock->CheckLock();
        return;
    }
    SetTipWhenCloseOther(false);
    if (GetForceQuit()) {
        QuitApplication();
        return;
    }
    const auto refuse = [&event] {
        event.SetCanVeto(true);
        SetTipWhenCloseOther(true);
        event.Veto();
    };
    if (m_isClosing) {
        refuse();
        return;
    }
    if (!GetConfig_ShowTipWhenCloseMainFrm()) {
        QuitApplication();
        return;
    }
    SetTopMost(true);
    if (!m_stayOnTop) SetTopMost(false);
    if (!GetTalLoadCompleted()) {
        QuitApplication();
        return;
    }
    const int choice = DaxQuitConfirm::AskQuitChoice();
    m_isClosing = true;
    if (choice == 2) {
        QuitApplication();
        return;
    }
    if (choice == 1) {
        // Hidden, the window comes back from the tray; without a tray host
        // it would be lost, so it goes to the task bar instead.
        if (DaxTaskBarManager::GetInstance()->HasTaskBar())
            Hide();
        else
            Iconize(true);
    }
    m_isClosing = false;
    refuse();
}

void DAXCframe::OnLockQuitTalvix(wxCommandEvent&) {
    m_isLockQuit = true;
    QuitApplication();
}

void DAXCframe::OnCollectGarbage(wxCommandEvent&) {
    JournalStep("release 1 CheckThread::Stop");
    CheckThread::GetInstance()->Stop();
    // The plug-ins' workers end here, while wx and the IM core still run:
    // their library hooks come only after wx has taken its threads down.
    if (OrgDownload* download = OrgDownload::m_instance.load()) download->StopAndWait();
    if (NetFaxTransferManager* fax = NetFaxTransferManager::m_Instance.load()) fax->StopAndWait();
    // So do the client's own: the record searches and the file transfers.
    if (DaxRecordManager* records = DaxRecordManager::Find()) records->WaitForSearches();
    FileTransferManager::GetInstance()->StopAll();
    JournalStep("release 2 timers");
    m_autoHideTimer.Stop();
    m_statusTimer.Stop();
    m_offlineTimer.Stop();
    JournalStep("release 3 RemoveTaskBar");
    DaxTaskBarManager::GetInstance()->RemoveTaskBar();
    bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
    if (phone->GetRegisterEvent() == bmPhoneControlCenter::REGISTERED && phone->GetCallState() != 0) {
        JournalStep("release 4 hang up");
        wxCommandEvent hangUp(wxEVT_NULL, 0);
        phone->OnCallHangUp(hangUp);
        phone->OnP2PHangUp();
    }
    phone->Shutdown();  // the softphone ends with the client
    JournalStep("release 5 DaxJabberEventCenter::Release");
    DaxJabberEventCenter::Release();
    JournalStep("release 6 OuterLinkerManager::Release");
    OuterLinkerManager::GetInstance()->Release();
    JournalStep("release 7 key hook");
    ReleaseKeyHook();
    JournalStep("release 8 recent contacts and rooms");
    DaxRecentConnectController::Get()->Release();
    MessageManager::GetInstance()->RemoveAll();
    JournalStep("release 9 plug-in SDK");
    ReleasePluginSdk();
    JournalStep("release 10 DaxWindowManager::CloseAll");
    DaxWindowManager::Get()->CloseAll();
    JournalStep("release 11 Destroy");
    Destroy();
    JournalStep("release 12 SetAppStop");
    SetAppStop(0);
    JournalStep("release 13 remote assistance");
    vncServerManger::ReleaseServer();
    vncViewerManger::ReleaseClient();
    if (DaxMainFrame* top = DaxMainFrame::GetTopFrame()) {
        JournalStep("release 14 close top frame");
        top->Close(false);
    }
    // The one quit path: it also ends a nested loop (a modal wait) that
    // would otherwise keep the main loop from ending.
    JournalStep("release 15 AppExit::Request");
    AppExit::Request();
}

void DAXCframe::OnCheckNoUpdate(wxCommandEvent&) {
    if (!m_isManualUpdate) return;
    wxMessageBox(_("You need not update for your version is up-to-date!"), _("Software Update"),
                 wxOK | wxSTAY_ON_TOP);
    m_isManualUpdate = false;
}

void DAXCframe::updateOnlineCheck(wxCommandEvent&) {
    m_isManualUpdate = false;
    wxLogNull quiet;
    const int answer = wxMessageBox(_("Updates found, update now?"), _("Software Update"),
                                    wxOK | wxCANCEL | wxSTAY_ON_TOP);
    if (answer != wxOK) return;
    const wxString path = CheckThread::LibraryPath();
    if (!talvix::shell::IsPrivateFolder(wxFileName(path).GetPath())) return;
    wxDynamicLibrary library;
    if (!library.Load(path, wxDL_NOW | wxDL_VERBATIM)) return;
    auto updateAndExit = reinterpret_cast<UpdateAndExitFunc>(library.GetSymbol("wxUpdateAndExit"));
    if (!updateAndExit) return;
    updateAndExit();
    SetForceQuit(true);
    Close(true);
}

// ---- sign-in lifecycle -----------------------------------------------------------------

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
    records->ReSetRecordConn();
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
    const wxSize size = zoom->GetMainSize();
    if (pos != wxPoint(DaxZoomConfig::kNoPosition, DaxZoomConfig::kNoPosition))
        Move(talvix::shell::ClampRemainPos(pos, GetSize(), DisplayGeometry().GetSize()));
    if (size != wxDefaultSize) SetSize(size);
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
