// The main window: construction, its controls and the events it takes.
#include "DAXCframe.h"
#include "NestedLoops.h"

#include <algorithm>
#include <memory>

#include <wx/intl.h>
#include <wx/xrc/xmlres.h>

#include "ChatConfig.h"
#include "ChatWindowConfig.h"
#include "CheckThread.h"
#include "ClientEventTypes.h"
#include "CodeBlocksEvent.h"
#include "DAXCFrameSniffing.h"
#include "DAXCSniffingManager.h"
#include "DaxBaseShowSetting.h"
#include "DaxFrmLogin.h"
#include "DAXLoginDlg.h"
#include "StoreFaultBar.h"
#include "DaxFrmMain.h"
#include "DaxHotKeyEvent.h"
#include "DaxHotKeyMonitor.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxLockCenter.h"
#include "DaxMainWorkPanel.h"
#include "DaxRecentConnectController.h"
#include "DaxRecordManager.h"
#include "DaxTalkFrmProxy.h"
#include "DaxTaskBarManager.h"
#include "DaxWaitPanel.h"
#include "DaxcTalkFrmProxyImp.h"
#include "ForceQuit.h"
#include "GarbageCollectThread.h"
#include "InterceptorHelper.h"
#include "JabberEventTypes.h"
#include "MainWindowEmbedding.h"
#include "Manager.h"
#include "MessageManager.h"
#include "OfflineMsgFrm.h"
#include "OrgCacheEvents.h"
#include "OrgEventTypes.h"
#include "PanelEventTypes.h"
#include "QGroupManager.h"
#include "QuitEventTypes.h"
#include "ShellEvents.h"
#include "SignInStartedEvent.h"
#include "SkinWindowEngine.h"
#include "wxTaskEvent.h"
#include "wxTaskMenuEvent.h"

using talvix::shell::HookEmbedded;

// Lets wx create the window by its class name, which needs a constructor callable without
// arguments: both parameters have defaults.
wxIMPLEMENT_DYNAMIC_CLASS(DAXCframe, wxFrame);

namespace {
// The four timers share one owner and one event type, so only these ids lead a tick to its own
// handler. They must stay distinct.
enum {
    ID_TIMER_AUTOHIDE = 1303,
    ID_TIMER_STATUS = 1304,
    ID_TIMER_OFFLINE = 1305,
    ID_TIMER_CHECKPASS = 1313,
    ID_MAIN_PANEL = 10052,
    ID_LOGIN_PANEL = 10053
};
}  // namespace

// Builds the window in steps that depend on their order: the native frame, the event bindings, the
// reset and registrations of Init, then the controls in Create. The timers get this window as
// owner here, but Init starts only the auto-hide timer.
DAXCframe::DAXCframe(wxWindow* parent, long style)
    : m_statusTimer(this, ID_TIMER_STATUS),
      m_autoHideTimer(this, ID_TIMER_AUTOHIDE),
      m_offlineTimer(this, ID_TIMER_OFFLINE),
      m_checkPassTimer(this, ID_TIMER_CHECKPASS) {
    // The base class is named because this class has its own Create with the same parameters,
    // which builds controls and makes no native window. The children made later need this frame as
    // their parent.
    wxFrame::Create(parent, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(20, 20), style);
    // Shared, so that a thread holding its own reference can still lock the mutex and find a null
    // frame after this window has gone.
    m_garbageTarget = std::make_shared<GarbageCollectTarget>();
    m_garbageTarget->frame = this;
    m_pluginMenuIds.reserve(100);
    // Bound before Init, because Init registers with the event centre, starts a timer and asks for
    // the update check. Their events then find a handler.
    BindEvents();
    Init();
    Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);

    wxString title = DaxBaseShowSetting::GetInstance()->GetShowContent("mainfrmlabel");
    if (title.empty() && GetLabel().empty()) title = _("Talvix");
    SetLabel(title);
}

// Takes the window out of each place that holds a plain pointer to it before the members go. Where
// a registration may have passed to another window or proxy, it is cleared only if it still names
// this one.
DAXCframe::~DAXCframe() {
    {
        // The lock lasts only for this block. Held during the join below, it would block for good
        // a thread that waits for the same mutex.
        std::lock_guard<std::mutex> lock(m_garbageTarget->mutex);
        m_garbageTarget->frame = nullptr;
    }
    // Joined after the frame pointer is cleared: a thread that looks at the target from now on
    // finds no window to post to.
    JoinGarbageThread();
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
    // Freed only after the global pointer has been cleared. In the other order GetTalkFrmProxy
    // would return a deleted object for a moment.
    m_talkFrameProxy.reset();
    DaxHotKeyMonitor::Get()->Detach(this);
    DaxTaskBarManager::GetInstance()->ForgetWindow(this);
    if (DaxLockCenter::GetInstance()->GetMainFrm() == this) DaxLockCenter::GetInstance()->RegistMainFrm(nullptr);
    QGroupManager::GetInstance(1)->Release();  // the groups belong to the signed-in user of this window
    m_pluginMenuIds.clear();
}

void DAXCframe::BindEvents() {
    // This call stays first. wx tries the latest dynamic binding first, so the catch-all menu
    // handler bound in here comes after the specific ones that follow.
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
    // Swallow does not skip the event, so its handling ends here and no handler bound earlier sees
    // it.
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
    // wx demands that a window which captures the mouse handles the loss of it, and asserts
    // otherwise. An empty handler is enough.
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

// Sets the start state and signs up for events, once, from the constructor. Run again after
// CreateControls, it would forget the panels without destroying them and register the window a
// second time.
void DAXCframe::Init() {
    m_mainPanel = nullptr;
    m_waitPanel = nullptr;
    m_storeFaultBar = nullptr;
    m_pluginToolBar = nullptr;
    m_menuBar = nullptr;
    m_panelHolder = nullptr;
    // Drops the weak reference only; a window it pointed to stays open.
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

    // Read here because CreateControls later turns it into the window's stay-on-top style.
    m_stayOnTop = GetConfig_MainFrmAlwaysStaytop();
    m_job = DaxJabberJob::GetInstance();

    // Registered in this order; the rest of the main window's event types
    // join as the IM core offers them.
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    // A registration names the window and the event type but no method, so a type also needs a
    // Bind before a handler runs for it.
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
    // One tick each 300 ms goes to OnTimer. The dock state is reset just before, so the first tick
    // starts from defaults.
    m_autoHideTimer.Start(300);
    CheckUpdate();
    DaxLockCenter::GetInstance()->RegistMainFrm(this);
    m_isLockQuit = false;
}

// Fills the frame the constructor has already made. The parameters are ignored and the answer is
// true in every case, so it tells a caller nothing about failure.
bool DAXCframe::Create(wxWindow*, int, const wxString&, const wxPoint&, const wxSize&, long) {
    // With this style wx does not erase the background, so what is not painted by a handler keeps
    // its old pixels.
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    CreateControls();
    // Comes after CreateControls, which sets the real size. Centred at 20 by 20, the window would
    // later grow to the right and down from the middle of the screen.
    if (!HookEmbedded()) Centre(wxBOTH);
    m_pluginSettingsMenu = nullptr;
    CreateDAX();
    // Needs CreateDAX before it: the plug-in manager must know this window, where the attached
    // events are bound, before plug-ins load.
    ScanForPlugins();
    SkinWindowEngine::Get()->Attach(this, "Main_Frame", SkinWindowEngine::kFrame, 0);
    RegisterNotices();
    return true;
}

// Builds the pages inside the holder with only the login page showing, then sizes the window. A
// sniffing hook may do the whole job instead. In that case the hot keys, the talk proxy and the
// sizes below are skipped, and the page getters answer null unless the hook filled them.
void DAXCframe::CreateControls() {
    if (DAXCFrameSniffing* hook = DAXCSniffingManager::GetInstance()->GetDaxcframeSniffing()) {
        if (hook->CreateControl(this)) {
            // Size events do not travel up from child to parent in wx, so the holder's own changes
            // reach OnSize only through this binding.
            if (m_panelHolder) m_panelHolder->Bind(wxEVT_SIZE, &DAXCframe::OnSize, this);
            return;
        }
    }
    DaxHotKeyMonitor::Get()->Attach(this);
    DaxHotKeyMonitor::Get()->LoadHotKey();

    // A hook that answered false may already have set a holder through SetMainPanel; that one is
    // kept.
    if (!m_panelHolder) {
        m_panelHolder = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    }
    m_mainPanel = new DaxFrmMain(m_panelHolder, ID_MAIN_PANEL, wxDefaultPosition, wxSize(193, 500), 0);
    m_mainPanel->Hide();

    m_talkFrameProxy = std::make_unique<DaxcTalkFrmProxyImp>(m_panelHolder, this);
    // The global gets a plain pointer while this window keeps the ownership. The destructor takes
    // it back.
    SetTalkFrmProxy(m_talkFrameProxy.get());

    m_loginPanel = new DaxFrmLogin(m_panelHolder, ID_LOGIN_PANEL, wxDefaultPosition, wxSize(225, 500), 0);
    m_loginPanel->Show();
    // Once the login page has painted, the browsers' engine context is set
    // up while the user types: the sign-in then only starts the web process.
    auto prepareEngine = [this](wxPaintEvent& event) {
        // This binding is tried before the page's own paint handler; without Skip the page would
        // not be drawn.
        event.Skip();
        if (m_browserEnginePrepared) return;
        // Each repaint comes through here again, and the flag lets only the first one queue the
        // work. CallAfter runs it after this paint event has returned.
        m_browserEnginePrepared = true;
        CallAfter([] { DaxFrmMain::PrepareBrowserEngine(); });
    };
    m_loginPanel->Bind(wxEVT_PAINT, prepareEngine);

    m_waitPanel = new DaxWaitPanel(m_panelHolder, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_waitPanel->Show(false);

    m_storeFaultBar = new StoreFaultBar(
        m_panelHolder, [this] { ReLayout(); },
        [this] {
            // The login panel is looked up when the bar calls, not when the bar is made. With no
            // panel or no login dialog the call does nothing.
            if (DAXLoginDlg* login = m_loginPanel ? m_loginPanel->GetLoginDlg() : nullptr) login->StoreWorksAgain();
        });

    // The minimum and the first size never pass the screen's usable area: on
    // a 600-pixel screen the window's frame and bottom bar must stay in view.
    const wxSize usable = FitMinSizeToDisplay().GetSize();
    // Read only after FitMinSizeToDisplay, which sets the minimum that is asked for here.
    const wxSize minSize = GetMinSize();
    // A window created at its placeholder size starts at the width the skin's
    // main panel is drawn for (settings [Windows] MainFrmWidth/MainFrmHeight),
    // never below the minimum.
    const wxSize startSize(GetConfig_Int(wxT("Windows"), wxT("MainFrmWidth"), 300),
                           GetConfig_Int(wxT("Windows"), wxT("MainFrmHeight"), 640));
    // The largest of the current, minimum and start size counts, and the usable area caps it last.
    // A height of 20 with minimum 500 and start 640 gives 640, but on a usable height of 560 it
    // becomes 560.
    SetSize(wxSize(std::min(std::max({GetSize().x, minSize.x, startSize.x}), usable.x),
                   std::min(std::max({GetSize().y, minSize.y, startSize.y}), usable.y)));

    // The other style bits are read back and kept, since SetWindowStyleFlag replaces the whole
    // style.
    if (m_stayOnTop && !HasFlag(wxSTAY_ON_TOP)) SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);

    if (InterceptorHelper::execute("GetWorkMode") != 0) SetMyUserRole(2);

    // A child of the window itself, not of the holder, so it can stand beside the pages instead of
    // being one of them.
    m_workPanel = new DaxMainWorkPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 4);
    m_workPanel->Hide();

    DaxRecentConnectController::Get()->Release();
}

// Create calls this whether or not a hook built the controls, so the plug-in manager and the menu
// bar are set up in both cases.
void DAXCframe::CreateDAX() {
    // The plug-in SDK posts its plug-in events to this window.
    Manager::Get(this, nullptr);
    CreateMenubar();
}
