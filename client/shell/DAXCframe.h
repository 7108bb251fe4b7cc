#pragma once
// The client's visible main window.
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "EdgeDocking.h"
#include "IProgressUsers.h"

class DaxFrmLogin;
struct GarbageCollectTarget;
class DaxFrmMain;
class DaxHotKeyEvent;
class DaxJabberJob;
class DaxMainWorkPanel;
class DaxWaitPanel;
class DaxcTalkFrmProxyImp;
class JabberEvent;
class JabberMucRoomEvent;
class JabberMessageEvent;
class wxFlatMenu;
class wxFlatMenuBar;
class wxTaskEvent;
class wxToolBar;
class CodeBlocksEvent;
class cbPlugin;
class wxTaskMenuEvent;
struct MessageRecord;
namespace talvix::shell {
class QuitOutsideLoops;
}

/// The main window: a flat menu bar over a holder that shows one of three
/// pages (login, wait, main panel), the call-centre work panel beside it in
/// call-centre mode; it docks at screen edges, answers the tray and the
/// global hot keys, and receives most of the client's own IM events.
class StoreFaultBar;
class DAXCframe : public wxFrame, public IProgressUsers {
public:
    static const long kDefaultStyle = wxDEFAULT_FRAME_STYLE | wxFRAME_NO_TASKBAR;

    explicit DAXCframe(wxWindow* parent = nullptr, long style = kDefaultStyle);
    ~DAXCframe() override;

    void Init();
    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size, long style);
    void CreateControls();
    void CreateDAX();

    wxPanel* GetMainPanel() const { return m_panelHolder; }
    void SetMainPanel(wxPanel* holder) { m_panelHolder = holder; }
    DaxFrmMain* GetFrmMain() const { return m_mainPanel; }
    DaxFrmLogin* GetLoginPanel() const { return m_loginPanel; }
    DaxWaitPanel* GetWaitPanel() const { return m_waitPanel; }
    DaxMainWorkPanel* GetWorkPanel() const { return m_workPanel; }
    wxFlatMenuBar* GetFlatMenuBar() const { return m_menuBar; }
    void SetFlatMenuBar(wxFlatMenuBar* bar) { m_menuBar = bar; }
    void SetWorkAreaSize(const wxSize& size) { m_workAreaSize = size; }
    wxSize GetWorkAreaSize() const { return m_workAreaSize; }
    bool IsLoginSuccess() const { return m_isLoginSuccess; }
    void SetLoginSuccess(bool success) { m_isLoginSuccess = success; }

    // Layout.
    void ReLayout();
    void RelayoutCallCenter();
    /// The first call-centre layout, before the work panel shows: the work
    /// area from the display, the window as narrow as the main column and
    /// as high as the work area, the column's parts placed in it.
    void StartCallCenterLayout();
    void ShowCallCenterPanel(bool show);
    void ShowWaitPanel(bool wait);

    // Window events.
    void OnSize(wxSizeEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnIconize(wxIconizeEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnMouseAttach(wxMouseCaptureChangedEvent& event);
    /// The minimise box: into the tray, or minimised when there is no tray.
    virtual void OnMinsizeboxClicked();

    // Edge docking and bringing to the front.
    void OnTimer(wxTimerEvent& event);
    void ForceShow(int duration);
    bool TestIsHiding() const { return m_dock.hiding; }
    bool IsForceShow() const { return m_dock.forceShow; }
    void ShowMainFrmOnTop();
    void OnStayOnTop(wxCommandEvent& event);
    void OnUpdateStayTop(wxUpdateUIEvent& event);
    /// Applies one docking step (test entry: a tick with a given mouse position).
    void DockTick(const wxPoint& mouse);

    // Tray, hot keys and session activation.
    void OnTaskCommand(wxTaskEvent& event);
    void OnTaskMenu(wxTaskMenuEvent& event);
    void OnShowSession(wxCommandEvent& event);
    void OnHotKeyEvent(DaxHotKeyEvent& event);

    // Menu bar and menu states.
    /// Builds the flat menu bar from the menu resource "main_menu" (once).
    void CreateMenubar();
    /// Enables and disables the menu items by the session state.
    void UpdateMenus();
    /// The own presence changed: it becomes the next sign-in's presence.
    void StatusChanged();
    void ResetMenus(JabberEvent& event);
    void OnMouseLeftDown(wxMouseEvent& event);
    void OnUpdateCreateVideo(wxUpdateUIEvent& event);
    void OnUpdateVideoList(wxUpdateUIEvent& event);

    // Later work (plug-ins, update check, tips, shut-down, sign-in).
    void ScanForPlugins();

    // Plug-ins of the plug-in SDK ("<install>/plugins").
    void OnPluginLoaded(CodeBlocksEvent& event);
    void DoAddPlugin(cbPlugin* plugin);
    void AddPluginInSettingsMenu(cbPlugin* plugin);
    void AddPluginInPluginsMenu(cbPlugin* plugin);
    void AddPluginInPluginsTool(cbPlugin* plugin);
    void DoAddPluginToolbar(cbPlugin* plugin);
    using MenuHandler = void (DAXCframe::*)(wxCommandEvent&);
    void AddPluginInMenus(wxMenu* menu, cbPlugin* plugin, MenuHandler handler, int position);
    void OnPluginSettingsMenu(wxCommandEvent& event);
    void OnPluginsExecuteMenu(wxCommandEvent& event);
    void AddToolbarItem(int id, const wxString& title, const wxString& shortHelp, const wxString& longHelp,
                        const wxString& image);
    /// The plug-in settings menu, plug-ins menu and tool bar; this window
    /// has none, a window that offers them sets them here.
    void SetPluginTargets(wxMenu* settingsMenu, wxMenu* pluginsMenu, wxToolBar* toolBar);
    /// The plug-in name of a menu id given out for a plug-in entry (empty: none).
    wxString GetPluginOfMenuId(int id) const;
    void CheckUpdate();
    void ShowTip(bool force);
    /// Starts the shut-down: once per process; later calls do nothing. Asked
    /// inside a nested loop (a box, a modal wait), it ends the modal windows
    /// and runs once control is back at the main loop.
    void QuitApplication();
    void OnApplicationClose(wxCloseEvent& event);
    /// The screen lock asks to quit.
    void OnLockQuitTalvix(wxCommandEvent& event);
    /// The final release, ending with the process exit.
    void OnCollectGarbage(wxCommandEvent& event);
    /// Waits for the quit's waiting thread to end, when one runs.
    void JoinGarbageThread();
    bool IsClosing() const { return m_isClosing; }
    /// The update check was asked for by the user (its "no update" answer is shown).
    void SetManualUpdate(bool manual) { m_isManualUpdate = manual; }
    bool IsManualUpdate() const { return m_isManualUpdate; }

    class GarbageCollectThread;
    void OnSignInStarted(JabberEvent& event);
    void OnLoginSuccess(JabberEvent& event);
    void OnLoginError(JabberEvent& event);
    void OnConnectionLost(JabberEvent& event);
    void OnUserChangeStatus(wxCommandEvent& event);
    void OnLoginOffline(wxCommandEvent& event);
    void OnLoadComplete(wxCommandEvent& event);
    /// Call-centre mode came after the load: the call-centre layout, once.
    void OnCallCenterEnable(wxCommandEvent& event);
    /// The voice configuration starts the soft phone (the own record does too, below).
    void OnVoice(JabberEvent& event);
    void OnStatusTimer(wxTimerEvent& event);
    void OnOfflineTimer(wxTimerEvent& event);
    /// The server asks for a new password: the prompt opens once the client is loaded.
    void OnCheckPass(JabberEvent& event);
    void OnInitPwdProg(wxTimerEvent& event);
    bool IsCheckPassRunning() const { return m_checkPassTimer.IsRunning(); }
    static constexpr int kCheckPassPeriodMs = 3000;
    /// Places and sizes the window from the remembered values.
    void MoveRemainPos();
    /// Loads the unread messages after sign-in (later work).
    void LoadUnReadMessage();
    bool IsStatusTimerRunning() const { return m_statusTimer.IsRunning(); }
    bool IsOfflineTimerRunning() const { return m_offlineTimer.IsRunning(); }
    wxTimer& GetOfflineTimer() { return m_offlineTimer; }
    bool IsAutoAway() const { return m_isAutoAway; }
    /// Stops the keyboard watch and unloads it (shut-down).
    static void ReleaseKeyHook();
    void OnCheckNoUpdate(wxCommandEvent& event);
    void updateOnlineCheck(wxCommandEvent& event);

    // Organisation-download progress.
    void UpdateOrgProgrss() override;
    void ClearProgDownload() override;
    void CancelProgDownload() override;
    void FinishProgDownload() override;

    // Organisation refresh and download (menu commands).
    void OnOrgUpdate(wxCommandEvent& event);
    void OnMyContactUpdate(wxCommandEvent& event);
    void OnOrgDownload(wxCommandEvent& event);
    void OnOfflineOrgCome(JabberEvent& event);
    void SaveOrgDownloadTime();

    // Change of user: hands over to talvix-restart and quits.
    void OnChangeUser(wxCommandEvent& event);

    // Side windows of the menu: user search, broadcasts, room list, outer links, subscribed
    // business, fax; the talk head.
    void BindSideWindowCommands();
    void OnBuddyFind(wxCommandEvent& event);
    void OnOperatorBroadcastSend(wxCommandEvent& event);
    void OnOperatorTimerBroadcast(wxCommandEvent& event);
    void OnOperatorTimerBroadcastMgr(wxCommandEvent& event);
    void OnViewMulTalkList(wxCommandEvent& event);
    void OnHeadIconChange(wxCommandEvent& event);
    void OnExternalMgr(wxCommandEvent& event);
    void OnSubbusiness(wxCommandEvent& event);
    void OnOperatorFaxSend(wxCommandEvent& event);
    void OnUpdateOperatorFaxSend(wxUpdateUIEvent& event);
    // Video conferences, the file manager and the phone records.
    void BindVideoAndRecordCommands();
    void OnCreateVideo(wxCommandEvent& event);
    void OnVideoRoomReady(wxCommandEvent& event);
    void OnFileManage(wxCommandEvent& event);
    void OnPhoneRecord(wxCommandEvent& event);

    // Menu commands and side windows.
    /// Any menu command no specific entry took: the IM windows' menu provider.
    void OnMenuEvent(wxCommandEvent& event);
    void OnMenuExit(wxCommandEvent& event);
    void OnUnsupportedFunction(wxCommandEvent& event);
    void OnHelpHelp(wxCommandEvent& event);
    void OnHelpUpdate(wxCommandEvent& event);
    void OnHelpAbout(wxCommandEvent& event);
    void OnStatusPersonSet(wxCommandEvent& event);
    void OnStatusSystemSset(wxCommandEvent& event);
    void OnStateOnline(wxCommandEvent& event);
    void OnOperatorSmsSend(wxCommandEvent& event);
    void OnOperatorEmailSend(wxCommandEvent& event);
    void OnOperatorViewMessage(wxCommandEvent& event);
    void OnVideoList(wxCommandEvent& event);
    void OnViewDoc(wxCommandEvent& event);
    void OnPhoneStatus(wxCommandEvent& event);
    void OnMyWebClientCome(JabberEvent& event);
    // Status menus and the automatic-reply window.
    void OnLeaveHighlight(wxUpdateUIEvent& event);
    void OnMouseEvent(wxMouseEvent& event);
    void OnAutoFrmShow(wxCommandEvent& event);
    // View switches of the people trees and the tip of the day.
    void OnViewById(wxCommandEvent& event);
    void OnViewByName(wxCommandEvent& event);
    void OnViewByIdName(wxCommandEvent& event);
    void OnUpdateViewById(wxUpdateUIEvent& event);
    void OnUpdateViewByName(wxUpdateUIEvent& event);
    void OnUpdateViewByIdName(wxUpdateUIEvent& event);
    void OnViewShowOnLine(wxCommandEvent& event);
    void OnUpdateViewShowOnLine(wxUpdateUIEvent& event);
    void OnBuddyShowMyContact(wxCommandEvent& event);
    void OnUpdateBuddyShowMyContact(wxUpdateUIEvent& event);
    void OnHelpDayTip(wxCommandEvent& event);
    /// Shows the tip dialog (tips file, start line, "show at start-up") and
    /// answers the box's final state; QShowTip unless a test sets another.
    using TipShower = std::function<bool(wxWindow* parent, const wxString& file, int line, bool atStartup)>;
    static TipShower SetTipShower(TipShower shower);
    void ShowWebPhone(bool dock);
    void ShowMainPanel(bool show);
    void NewUrlPage(const wxString& url);
    wxWindow* GetCooperationFrame() const { return m_cooperationFrame; }
    void SetAudioServerIp(const wxString& address) { m_audioServerIp = address; }
    // Contact requests and the answers to the user's own requests.
    void OnContactAdd(wxCommandEvent& event);
    void OnContactAddAgree(wxCommandEvent& event);
    void OnGroupUserAdd(wxCommandEvent& event);
    void OnGroupUserQuery(wxCommandEvent& event);
    /// Menu "buddy_addmycontact": picks users and adds them to the own contacts.
    void OnAddMyContact(wxCommandEvent& event);
    /// Registers the notices the main window hears after its main panel.
    void RegisterNotices();

    // Rooms dismissed or left, and the own user's record.
    void RegisterRoomAndUserNotices();
    void OnMucRoomDismiss(wxCommandEvent& event);
    void OnMucRoomQuit(wxCommandEvent& event);
    void OnMucRoomKick(wxCommandEvent& event);
    void OnUserCome(JabberEvent& event);
    // Room list changes, the company record and PBX records (ServerNotices.cpp).
    void RegisterServerNotices();
    void OnMucDisp(JabberMucRoomEvent& event);
    void OnCompanyInfo(JabberEvent& event);
    void OnPbxUsersCome(JabberEvent& event);
    void OnReceSmsRlt(JabberMessageEvent& event);
    void OnFileCome(JabberEvent& event);
    void OnFileComplete(JabberEvent& event);
    void OnVideoCreate(JabberEvent& event);
    /// Forgets the rooms and their multicast receivers (the session ended).
    static void ClearRooms();

    /// Public static state used by the idle watch.
    static long lastMoveTime;
    static long lastMoveTime_Lock;

private:
    // Conversations left unread at sign-in, one search result per kind.
    void OnUnreadChats(const std::vector<MessageRecord>& records);
    void OnUnreadRooms(const std::vector<MessageRecord>& records);

    void BindEvents();
    /// The menu commands' bindings; the catch-all first, so that every
    /// specific entry bound after it is tried before it.
    void BindMenuCommands();
    void BindStatusCommands();
    void BindViewCommands();
    /// The flat submenu of the menu-bar item `name`, given one when it has none.
    wxFlatMenu* FlatSubmenuOf(const char* name);
    void EnableOrgDownloadItem(bool enable);
    void Swallow(wxEvent&) {}
    /// Makes the window topmost or not without moving it.
    void SetTopMost(bool topMost);
    /// The geometry of the display the window is on (the first when none).
    wxRect DisplayGeometry() const;
    /// The display's area that windows may take (without the desktop's panels).
    wxRect DisplayClientArea() const;
    /// The main column's width: the skin's main panel, never below the minimum.
    int MainColumnWidth() const;
    /// Sets the minimum size from the settings, within the screen's usable
    /// area once the window manager's frame is taken off; returns that area.
    wxRect FitMinSizeToDisplay();
    void ApplyDockStep(const talvix::shell::DockStep& step);
    void OpenSession(const wxString& id, int kind);
    void OpenScreenCapture();
    bool HasTray() const;

    DaxFrmMain* m_mainPanel = nullptr;
    DaxWaitPanel* m_waitPanel = nullptr;
    StoreFaultBar* m_storeFaultBar = nullptr;  // under the pages while messages cannot be kept
    wxWindow* m_pluginToolBar = nullptr;
    std::unique_ptr<wxMenu> m_statusPopupSource;
    wxFlatMenuBar* m_menuBar = nullptr;
    wxPanel* m_panelHolder = nullptr;
    bool m_isClosing = false;
    bool m_isAutoAway = false;
    // The cooperation window has no parent and may outlive this one: a weak
    // reference forgets it when it goes, and binds nothing to it.
    wxWeakRef<wxWindow> m_cooperationFrame;
    wxPoint m_cooperationSavedPos{0, 0};
    bool m_cooperationRight = true;  // the side it was last docked on
    DaxMainWorkPanel* m_workPanel = nullptr;
    wxSize m_workAreaSize{0, 0};
    std::unique_ptr<DaxcTalkFrmProxyImp> m_talkFrameProxy;
    bool m_stayOnTop = false;
    std::unordered_map<int, wxString> m_pluginMenuIds;
    wxMenu* m_pluginSettingsMenu = nullptr;
    wxMenu* m_pluginsMenu = nullptr;
    DaxFrmLogin* m_loginPanel = nullptr;
    wxPoint m_lastMousePos{0, 0};
    bool m_isLoginSuccess = false;
    bool m_browserEnginePrepared = false;  // the engine context set up at the login page
    DaxJabberJob* m_job = nullptr;
    bool m_isLockQuit = false;
    std::unique_ptr<wxFlatMenu> m_statusPopup;
    wxString m_audioServerIp;
    wxTimer m_statusTimer;
    wxTimer m_autoHideTimer;
    wxTimer m_offlineTimer;
    wxTimer m_checkPassTimer;
    talvix::shell::DockState m_dock;
    bool m_isManualUpdate = false;
    bool m_isQuitting = false;
    /// Runs the quit's steps once no nested loop is on the stack.
    std::unique_ptr<talvix::shell::QuitOutsideLoops> m_quitOutsideLoops;
    void RunQuit();
    // Where the shut-down's waiting thread posts; cleared when this window goes.
    std::shared_ptr<GarbageCollectTarget> m_garbageTarget;
    /// The quit's waiting thread, joined by the final release (or the destructor).
    std::unique_ptr<GarbageCollectThread> m_garbageThread;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(DAXCframe);
};
