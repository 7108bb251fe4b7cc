#pragma once
// The main panel: the page of the main window shown after sign-in.
#include <map>

#include <wx/dynarray.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "BitmapPanelRenderer.h"
#include "DetailWeatherUser.h"
#include "SideRail.h"
#include "wxFlatMenu.h"
#include "wxIECallBase.h"

class DAXCframe;
class DaxSearchPanel;
class JabberEvent;
class JabberSimpleEvent;
class wxIEPanel;

/// The skinned page ("MainPanel") shown once the organisation has loaded:
/// own head picture, name and status, a column of tab buttons over one page
/// per tab (one visible at a time), the search box and the web-notice page.
/// It receives the page calls of every browser page it creates, and places
/// the weather card beside its weather picture.
class DaxFrmMain : public wxPanel, public wxIECallBase, public DetailWeatherUser {
public:
    /// Tab and skin ids of the panel.
    enum {
        ID_HEAD = 1001,
        ID_TAB_ORG = 1100,
        ID_TAB_MYPANEL = 1103,
        ID_TAB_SOFTPHONE = 1106,
        ID_TAB_OUTERLINK = 1107,
        ID_TAB_MSNQQ = 1108,
        ID_TAB_VIEWBOARD = 1109,
        ID_TAB_DESKPHONE = 1114,
        ID_TAB_DIRECT = 1115,
        ID_TAB_CUSTOM = 1120,
        ID_TAB_MICROPORTAL = 1122,
        ID_STATUS = 1207,
        ID_WEB_ON = 1212,
        ID_WEB_OFF = 1213,
        ID_NAME = 1250,
        ID_WEATHER = 1301,
        ID_LABEL_TEMPLATE = 31000,
        ID_LABEL_FIRST = 31001,
        ID_LABEL_LAST = 31051,
        ID_TODAYINFO_TIMER = 5801
    };

    DaxFrmMain();
    DaxFrmMain(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);
    ~DaxFrmMain() override;

    void Init();
    bool Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    // ---- tabs --------------------------------------------------------------
    /// Shows the page of a tab, creating it on first use; every other page is hidden.
    void ShowTab(int id);
    /// Drops the page of a tab; the organisation tab is rebuilt at once.
    void ReLoadPanel(int id);
    /// Returns to the organisation tab (a posted click) after sign-in or a search.
    void ShowDefaultWindow();
    /// Makes the engine of the first browser page (my panel) while the user
    /// waits for the sign-in: its web process starts then, not when the
    /// page is first opened. The page loads nothing until it is opened.
    void PrepareFirstBrowserPage();
    /// Sets up the browsers' shared engine context while the login page
    /// waits for the user, so that the sign-in's start only starts the web
    /// process. No process of the engine's starts here.
    static void PrepareBrowserEngine();
    /// Places the pages, the search box and the web-notice page at the skin's points.
    void Relayout();
    /// Places the side rail's shown tabs (fixed and label tabs) so that all
    /// stand above the pages' bottom edge, however low the panel.
    void LayOutRail();
    void OnSize(wxSizeEvent& event);
    void OnTabButton(wxCommandEvent& event);
    void OnEraseCmBox(wxEraseEvent& event);
    void OnClientChatRoomChange(wxCommandEvent& event);

    // ---- own status --------------------------------------------------------
    /// Head picture, status button, tray icon and tip, name label and web buttons.
    void ReSetStatus();
    /// The plain own name in the name label (sign-in, before the load completes).
    void SetDefaultStatus();
    void OnReceivePresence(JabberSimpleEvent& event);
    void OnUserInfoChanged(wxCommandEvent& event);
    void OnUserCome(JabberEvent& event);
    void OnUserVCard(JabberEvent& event);
    void OnUserHeadChanged(wxCommandEvent& event);
    void OnUserStatusChange(wxCommandEvent& event);

    // ---- called by the main window ------------------------------------------
    /// Lets the event pass on and closes the search suggestions.
    void OnMove(wxMoveEvent& event);
    /// The search proper of a confirmed search (kind, chosen entry and the typed text).
    void OnSearchEnterPressed(wxCommandEvent& event);
    /// 1 when the panel is configured for call-centre mode.
    int IsCallCenterConfig();
    /// Starts the soft phone on its page with the user's number.
    void LoadSoftPhone();
    /// Kept for callers of the phone's old interface: does nothing.
    void UnLoadSoftPhone();
    /// Sets the text of skin button `id` (a page's script names it).
    void OnSetLableValue(int id, const wxString& text);
    /// Hands clicks of button `id` (a script's own button) to the action
    /// buttons' handler, which offers them to "DaxFrmMain::OnIconButton" first.
    void RouteToIconButton(int id);
    /// The weather page with the user appended; empty without a page.
    static wxString WeatherPageAddress(const wxString& page, const wxString& user);
    /// The ids of the label tab buttons now shown.
    const wxArrayLong& GetLabelButtonIds() const { return m_labelButtonIds; }

    // ---- browser page calls and the weather card ------------------------------
    bool JScriptCheck(const wxString name) override;
    wxString JScriptProcess(const wxString name, wxArrayString args) override;
    void OnMSHTMLDocumentComplete(wxIEPanel* panel, wxActiveXEvent& event) override;
    wxRect GetWeatherRect() override;

    // ---- state, for the main window and tests ---------------------------------
    BitmapPanelRenderer& GetRenderer() { return m_renderer; }
    /// The page of a tab; null when it does not exist (yet).
    wxWindow* GetTabPage(int id) const;
    const std::map<int, wxWindow*>& GetTabPages() const { return m_tabPages; }
    wxIEPanel* GetNoticePanel() const { return m_noticePanel; }
    DaxSearchPanel* GetSearchPanel() const { return m_searchPanel; }
    bool IsMyPanelLoaded() const { return m_myPanelLoaded; }
    bool IsMicroPortalLoaded() const { return m_microPortalLoaded; }
    bool IsKeepHeadPicture() const { return m_keepHeadPicture; }

private:
    void LoadMainCtrls();
    /// Shows `count` as "[n]" on the counter button `id`.
    void ShowCounter(int id, int count);
    wxIEPanel* CreateBrowserPage(long style);
    /// The head picture of `jid` fitted to button 1001 and tinted by the own
    /// presence; invalid when there is none. `useDefault` falls back to the
    /// skin's boy or girl picture.
    wxImage MakeHeadPicture(const wxString& jid, bool useDefault, bool* usedDefault);
    void SetHeadPicture(const wxImage& picture);
    void OnChildFocus(wxChildFocusEvent& event);
    /// The main window: the parent of the panel's holder; null when absent.
    DAXCframe* MainWindow() const;
    /// Moves the secretary buttons below the subject button when they overlap it.
    void RealignSecretaryButtons();
    /// Pops the status choices up at the mouse (button 1207).
    void ShowStatusMenu();
    /// Opens the session the tray flashes for and stops its flashing (button 1208).
    void OpenFlashingSession();
    /// Opens the subject chat room for the own user, loading its pages first
    /// when they are pending (button 1121).
    void ShowSubjectChatRoom();

    // Handlers of the label tabs, action buttons, search box, notices,
    // counters, soft phone and weather button.
    void OnTabButton2(wxCommandEvent& event);
    void OnIconButton(wxCommandEvent& event);
    void OnHTMLCommand(wxCommandEvent& event);
    void OnWebInfoButton(wxCommandEvent& event);
    void OnWebButton(wxCommandEvent& event);
    void OnCallCenterButton(wxCommandEvent& event);
    void OnQuickClick(wxCommandEvent& event);
    void OnWeatherButton(wxCommandEvent& event);
    void OnSearchBegin(wxCommandEvent& event);
    void OnResetUnreadMsg(wxCommandEvent& event);
    void OnResetOfflineMsg(wxCommandEvent& event);
    void OnResetUnreadEmail(wxCommandEvent& event);
    void OnDepartCome(JabberEvent& event);
    void OnWebClientCome(JabberEvent& event);
    /// Opens the notice page a notice asked for before the server's links were known.
    void OnWebLinksCome(JabberEvent& event);
    void OnOfflineMsgNumCome(JabberEvent& event);
    void OnUnReadEmailNumCome(JabberEvent& event);
    void OnWeatherCome(JabberEvent& event);
    void OnTodayInfoTimer(wxTimerEvent& event);
    void OnMucRoomUserKick(wxCommandEvent& event);
    void OnDpxCome(JabberEvent& event);
    void OnViewHistoryMsg(wxCommandEvent& event);
    void OnIsFrameShow(wxCommandEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnExternalCalMake(wxCommandEvent& event);
    void OnSecretaryCome(JabberEvent& event);
    void OnLabelsDefined(JabberEvent& event);
    void OnCallCenterEnable(wxCommandEvent& event);
    void OnUserRoleChange(wxCommandEvent& event);

    wxIEPanel* m_noticePanel = nullptr;      // child
    DaxSearchPanel* m_searchPanel = nullptr; // child
    bool m_myPanelLoaded = false;
    bool m_viewBoardLoaded = false;
    bool m_microPortalLoaded = false;
    bool m_softPhoneStarted = false;
    bool m_keepHeadPicture = true;
    wxFlatMenu m_statusMenu;
    BitmapPanelRenderer m_renderer;
    std::map<int, wxWindow*> m_tabPages;  // children; wx destroys them
    wxTimer m_todayInfoTimer;
    wxArrayLong m_labelButtonIds;
    /// The side rail's tabs where the skin and the label placement put them, by id.
    std::map<int, talvix::shell::RailTab> m_railDesign;
    bool m_chatRoomPagesPending = false;
    bool m_noticePageWaiting = false;  // a notice came before the notice page's address

    wxDECLARE_DYNAMIC_CLASS(DaxFrmMain);
    wxDECLARE_EVENT_TABLE();
};
