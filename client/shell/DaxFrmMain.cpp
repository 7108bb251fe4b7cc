/*
 * Runs the main panel: a column of skin-drawn tab buttons, the page windows kept by tab id in
 * m_tabPages, and the user's own status. A tab click goes through the interceptors to ShowTab(),
 * which makes the page if its slot is empty, loads it, shows it and hides the others. Relayout()
 * places the pages and side panels by skin points when the size changes or a page is added.
 * Presence and user record events about the own JID end in ReSetStatus(), which redraws picture,
 * status button, tray icon and name label together. Create() has to set up the renderer before
 * buttons can be found.
 */
#include "DaxFrmMain.h"

#include <limits>

#include <wx/dcmemory.h>
#include <wx/intl.h>
#include <wx/scrolwin.h>

#include "BindMsnTipDlg.h"
#include "ChatHelpers.h"
#include "DaxChatRoom.h"
#include "DaxBaseShowSetting.h"
#include "DaxDataCollect.h"
#include "DaxEventManager.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxMenuProvider.h"
#include "DaxMsnQQPanelManager.h"
#include "DaxSearchPanel.h"
#include "DaxSkinResource.h"
#include "DaxTaskBarManager.h"
#include "DaxUserSimpleInfo.h"
#include "DefaultInterceptorContext.h"
#include "DeskcallUIPanel.h"
#include "DirectPanel.h"
#include "InterceptorHelper.h"
#include "CorlanEventTypes.h"
#include "InterfaceLabelsManager.h"
#include "SideRail.h"
#include "LabelIEPanel.h"
#include "MainPanelEvents.h"
#include "MsgUnreadManager.h"
#include "MessageManager.h"
#include "MyWebManager.h"
#include "OrgEventTypes.h"
#include "OrgTabPanel.h"
#include "OuterLinkerPanel.h"
#include "OwnStatusDisplay.h"
#include "PanelEventTypes.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "VCardUtil.h"
#include "wxIEHtmlWin.h"
#include "wxIEPanel.h"

wxIMPLEMENT_DYNAMIC_CLASS(DaxFrmMain, wxPanel);

#define DAX_EVT_JABBER(type, fn) wx__DECLARE_EVT0(type, JabberEventHandler(fn))
#define DAX_EVT_SIMPLE(type, fn) wx__DECLARE_EVT0(type, JabberSimpleEventHandler(fn))
#define DAX_EVT_COMMAND(type, fn) wx__DECLARE_EVT0(type, wxCommandEventHandler(fn))

// Searched in this order: the first entry that matches handles the event.
wxBEGIN_EVENT_TABLE(DaxFrmMain, wxPanel)
    EVT_BUTTON(1100, DaxFrmMain::OnTabButton)
    EVT_BUTTON(1103, DaxFrmMain::OnTabButton)
    EVT_BUTTON(1122, DaxFrmMain::OnTabButton)
    EVT_BUTTON(1106, DaxFrmMain::OnTabButton)
    EVT_BUTTON(1107, DaxFrmMain::OnTabButton)
    EVT_BUTTON(1114, DaxFrmMain::OnTabButton)
    EVT_BUTTON(1108, DaxFrmMain::OnTabButton)
    EVT_BUTTON(1109, DaxFrmMain::OnTabButton)
    EVT_BUTTON(1115, DaxFrmMain::OnTabButton)
    EVT_BUTTON(1120, DaxFrmMain::OnTabButton)
    EVT_BUTTON(1119, DaxFrmMain::OnTabButton2)
    EVT_BUTTON(1221, DaxFrmMain::OnTabButton2)
    EVT_BUTTON(1127, DaxFrmMain::OnIconButton)
    EVT_BUTTON(1128, DaxFrmMain::OnIconButton)
    EVT_BUTTON(1219, DaxFrmMain::OnTabButton2)
    EVT_BUTTON(1220, DaxFrmMain::OnTabButton2)
    EVT_BUTTON(1121, DaxFrmMain::OnTabButton2)
    DAX_EVT_COMMAND(wxEVT_COMMAND_HTML_URL, DaxFrmMain::OnHTMLCommand)
    EVT_BUTTON(1117, DaxFrmMain::OnWebInfoButton)
    EVT_BUTTON(1118, DaxFrmMain::OnWebInfoButton)
    EVT_BUTTON(1212, DaxFrmMain::OnWebButton)
    EVT_BUTTON(1213, DaxFrmMain::OnWebButton)
    EVT_BUTTON(1215, DaxFrmMain::OnCallCenterButton)
    EVT_BUTTON(1216, DaxFrmMain::OnCallCenterButton)
    EVT_BUTTON(1001, DaxFrmMain::OnIconButton)
    EVT_BUTTON(1207, DaxFrmMain::OnIconButton)
    EVT_BUTTON(1208, DaxFrmMain::OnIconButton)
    EVT_BUTTON(1209, DaxFrmMain::OnIconButton)
    EVT_BUTTON(1210, DaxFrmMain::OnIconButton)
    EVT_BUTTON(1214, DaxFrmMain::OnIconButton)
    EVT_COMMAND_RANGE(1251, 1253, wxEVT_BUTTON, DaxFrmMain::OnIconButton)
    EVT_BUTTON(1201, DaxFrmMain::OnQuickClick)
    EVT_BUTTON(1211, DaxFrmMain::OnQuickClick)
    EVT_COMMAND_RANGE(1202, 1206, wxEVT_BUTTON, DaxFrmMain::OnQuickClick)
    EVT_COMMAND_RANGE(1701, 1703, wxEVT_BUTTON, DaxFrmMain::OnQuickClick)
    EVT_BUTTON(1218, DaxFrmMain::OnQuickClick)
    EVT_BUTTON(1270, DaxFrmMain::OnQuickClick)
    EVT_BUTTON(1271, DaxFrmMain::OnQuickClick)
    EVT_BUTTON(1222, DaxFrmMain::OnQuickClick)
    EVT_BUTTON(1272, DaxFrmMain::OnQuickClick)
    EVT_BUTTON(5800, DaxFrmMain::OnWeatherButton)
    EVT_SIZE(DaxFrmMain::OnSize)
    EVT_CHILD_FOCUS(DaxFrmMain::OnChildFocus)
    DAX_EVT_COMMAND(daxEVT_SEARCH_BEGIN, DaxFrmMain::OnSearchBegin)
    DAX_EVT_COMMAND(talEVT_RESET_UNREAD_MSG, DaxFrmMain::OnResetUnreadMsg)
    DAX_EVT_COMMAND(talEVT_RESET_OFFLINE_MSG, DaxFrmMain::OnResetOfflineMsg)
    DAX_EVT_COMMAND(talEVT_RESET_UNREAD_EMAIL, DaxFrmMain::OnResetUnreadEmail)
    DAX_EVT_JABBER(jabEVT_JABBER_DEPART_COME, DaxFrmMain::OnDepartCome)
    DAX_EVT_JABBER(jabEVT_JABBER_MYWEBCLIENT, DaxFrmMain::OnWebClientCome)
    DAX_EVT_JABBER(jabEVT_JABBER_WEBLINKS, DaxFrmMain::OnWebLinksCome)
    DAX_EVT_SIMPLE(jabEVT_JABBER_PRESENCE, DaxFrmMain::OnReceivePresence)
    DAX_EVT_JABBER(jabEVT_JABBER_OFFLINE_NUM, DaxFrmMain::OnOfflineMsgNumCome)
    DAX_EVT_JABBER(jabEVT_JABBER_UNREADEMAIL_NUM, DaxFrmMain::OnUnReadEmailNumCome)
    DAX_EVT_JABBER(jabEVT_JABBER_USER_VCARD, DaxFrmMain::OnUserVCard)
    EVT_MENU(wxID_ANY, DaxFrmMain::OnUserStatusChange)
    DAX_EVT_JABBER(jabEVT_JABBER_USER_COME, DaxFrmMain::OnUserCome)
    DAX_EVT_JABBER(jabEVT_JABBER_WEATHER_COME, DaxFrmMain::OnWeatherCome)
    EVT_TIMER(DaxFrmMain::ID_TODAYINFO_TIMER, DaxFrmMain::OnTodayInfoTimer)
    DAX_EVT_COMMAND(cltEVT_USERINFO_CHANGED, DaxFrmMain::OnUserInfoChanged)
    DAX_EVT_COMMAND(talEVT_HEADBMP_ALTER, DaxFrmMain::OnUserHeadChanged)
    DAX_EVT_COMMAND(cltEVT_USERSTATE_CHANGED, DaxFrmMain::OnUserStatusChange)
    DAX_EVT_COMMAND(cltEVT_MUCROOM_USERKICK, DaxFrmMain::OnMucRoomUserKick)
    DAX_EVT_JABBER(jabEVT_JABBER_DPX_COME, DaxFrmMain::OnDpxCome)
    DAX_EVT_COMMAND(cltEVT_VIEW_HISTORYMSG, DaxFrmMain::OnViewHistoryMsg)
    DAX_EVT_COMMAND(talEVT_HIDE_FRAME, DaxFrmMain::OnIsFrameShow)
    DAX_EVT_COMMAND(talEVT_SHOW_FRAME, DaxFrmMain::OnIsFrameShow)
    EVT_LEFT_DOWN(DaxFrmMain::OnMouseDown)
    DAX_EVT_COMMAND(cltEVT_DISDIALPANEL_CALL, DaxFrmMain::OnExternalCalMake)
    DAX_EVT_JABBER(jabEVT_JABBER_SECRETARY_COME, DaxFrmMain::OnSecretaryCome)
    DAX_EVT_JABBER(JabEVT_JABBER_INTERFACE_LABELS_DEFINE, DaxFrmMain::OnLabelsDefined)
    DAX_EVT_COMMAND(talEVT_CALLCENTER_ENABLE_COME, DaxFrmMain::OnCallCenterEnable)
    DAX_EVT_COMMAND(talEVT_USERROLE_CHANGE, DaxFrmMain::OnUserRoleChange)
    DAX_EVT_COMMAND(talEVT_CLIENTCHATROOM_CHANGE, DaxFrmMain::OnClientChatRoomChange)
wxEND_EVENT_TABLE()

namespace {
// The skin point at the pages' bottom-right corner; the band below it follows the bottom edge.
constexpr int kPagesBottomRight = 3004;
/// How far apart the skin draws the side rail's tabs.
constexpr int kLabelTabStep = 38;

// Browser pages: no border plus the browser panel's style bit 4; the view
// board and the notice page also set bit 8.
constexpr long kPageStyle = wxBORDER_NONE | 0x4;
constexpr long kBoardStyle = wxBORDER_NONE | 0x4 | 0x8;

bool IsLabelTab(int id) {
    return id >= DaxFrmMain::ID_LABEL_FIRST && id <= DaxFrmMain::ID_LABEL_LAST;
}

// Two uses: the buttons SelectTabButton() clears besides the label range, and the tabs whose skin
// places Create() records for LayOutRail(). A tab missing here would stay selected next to another
// and would not move with the rail.
const int kFixedTabs[] = {1100, 1103, 1106, 1107, 1108, 1109, 1114, 1115, 1120, 1122};

/// Selects the skin button of a tab; the tab column is a single choice, so
/// the other tab buttons lose their selection.
void SelectTabButton(const BitmapPanelRenderer& renderer, int id) {
    SkinButton* button = renderer.GetSkinButton(id);
    // Left before anything is deselected: for a tab the skin does not draw, the old selection
    // stays.
    if (!button) return;
    auto deselect = [&](int other) {
        SkinButton* b = renderer.GetSkinButton(other);
        if (b && other != id && b->IsSelected()) b->SetSelect(false, true);
    };
    for (int other : kFixedTabs) deselect(other);
    for (int other = DaxFrmMain::ID_LABEL_FIRST; other <= DaxFrmMain::ID_LABEL_LAST; ++other) deselect(other);
    button->SetSelect(true, true);
}

wxString AddressOf(const wxString& key) {
    return MyWebManager::GetInstance()->GetURL(key, "", "", "");
}

// Without a presence object the user counts as offline: 2 is the value ReSetStatus() treats as
// offline and OwnJid() tests for.
int OwnPresenceType() {
    const Presence* presence = PresenceManager::GetInstance()->GetMyPresence();
    return presence ? static_cast<int>(presence->GetType()) : 2;
}

/// The own JID: the offline JID for an offline sign-in.
wxString OwnJid() {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    return PresenceManager::GetInstance()->GetNextPresence() == 2 ? job->GetMyOfflineJid() : job->GetMyJid();
}

// Has the event centre send one event type to the handler under this class's name. Delivery is
// only half of it: the type also needs an entry in the event table, or no method receives it.
void Register(wxEvtHandler* handler, wxEventType type, const char* name) {
    DaxJabberEventCenter::GetInstance()->Register(handler, type, "DaxFrmMain", name);
}
}  // namespace

// Leaves an empty object for two-step creation. The caller has to run Create() itself, and unlike
// the other constructor this one registers nothing with the event centre.
DaxFrmMain::DaxFrmMain() : m_todayInfoTimer(this, ID_TODAYINFO_TIMER) {
    Init();
}

DaxFrmMain::DaxFrmMain(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : m_todayInfoTimer(this, ID_TODAYINFO_TIMER) {
    Init();
    Create(parent, id, pos, size, style);  // the registrations follow whatever it answers

    Register(this, jabEVT_JABBER_PRESENCE, "jabEVT_JABBER_PRESENCE");
    Register(this, jabEVT_JABBER_OFFLINE_NUM, "jabEVT_JABBER_OFFLINE_NUM");
    Register(this, jabEVT_JABBER_UNREADEMAIL_NUM, "jabEVT_JABBER_UNREADEMAIL_NUM");
    Register(this, jabEVT_JABBER_MYWEBCLIENT, "jabEVT_JABBER_MYWEBCLIENT");
    Register(this, jabEVT_JABBER_WEBLINKS, "jabEVT_JABBER_WEBLINKS");
    Register(this, cltEVT_USERINFO_CHANGED, "cltEVT_USERINFO_CHANGED");
    Register(this, cltEVT_USERSTATE_CHANGED, "cltEVT_USERSTATE_CHANGED");
    Register(this, cltEVT_MUCROOM_USERKICK, "cltEVT_MUCROOM_USERKICK");
    Register(this, jabEVT_JABBER_USER_VCARD, "jabEVT_JABBER_USER_VCARD");
    Register(this, jabEVT_JABBER_USER_COME, "jabEVT_JABBER_USER_COME");
    Register(this, talEVT_HEADBMP_ALTER, "talEVT_HEADBMP_ALTER");
    Register(this, cltEVT_DISDIALPANEL_CALL, "cltEVT_DISDIALPANEL_CALL");
    Register(this, jabEVT_JABBER_WEATHER_COME, "jabEVT_JABBER_WEATHER_COME");
    Register(this, jabEVT_JABBER_DEPART_COME, "jabEVT_JABBER_DEPART_COME");
    Register(this, jabEVT_JABBER_SECRETARY_COME, "jabEVT_JABBER_SECRETARY_COME");
    Register(this, JabEVT_JABBER_INTERFACE_LABELS_DEFINE, "JabEVT_JABBER_INTERFACE_LABELS_DEFINE");

    // Covers the whole label range with one entry, so a label button with an id from it needs no
    // table entry of its own.
    Connect(ID_LABEL_FIRST, ID_LABEL_LAST, wxEVT_BUTTON, wxCommandEventHandler(DaxFrmMain::OnTabButton));

    Register(this, talEVT_CALLCENTER_ENABLE_COME, "talEVT_CALLCENTER_ENABLE_COME");
    Register(this, talEVT_USERROLE_CHANGE, "talEVT_USERROLE_CHANGE");
    Register(this, talEVT_CLIENTCHATROOM_CHANGE, "talEVT_CLIENTCHATROOM_CHANGE");
    // The IM core announces the desk-phone service through the event centre.
    Register(this, jabEVT_JABBER_DPX_COME, "jabEVT_JABBER_DPX_COME");
}

// Takes back the places where this pointer was handed out: the search event and head panel set in
// Create(), and the event centre registrations. A manager left out could call a destroyed window.
DaxFrmMain::~DaxFrmMain() {
    DaxEventManager::UnRegister(this);
    MsgUnreadManager::GetInstance()->SetHeadPanel(nullptr);
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    if (m_todayInfoTimer.IsRunning()) m_todayInfoTimer.Stop();
}

// Only resets members and makes no window. m_keepHeadPicture starts true, so OnUserVCard() leaves
// the picture alone until ReSetStatus() has had to fall back to a default one.
void DaxFrmMain::Init() {
    m_noticePanel = nullptr;
    m_searchPanel = nullptr;
    m_myPanelLoaded = false;
    m_viewBoardLoaded = false;
    m_microPortalLoaded = false;
    m_softPhoneStarted = false;
    m_keepHeadPicture = true;
    m_tabPages.clear();
    m_labelButtonIds.Clear();
    m_chatRoomPagesPending = false;
}

bool DaxFrmMain::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style) {
    if (!wxPanel::Create(parent, id, pos, size, style, wxPanelNameStr)) return false;
    // Focus moving between children must not scroll or re-focus anything:
    // bound here so it runs before the panel base's own child-focus handling.
    Bind(wxEVT_CHILD_FOCUS, &DaxFrmMain::OnChildFocus, this);
    SetBackgroundColour(wxColour(255, 255, 255));
    // The renderer comes before every lookup below: LoadMainCtrls() asks it which tabs the skin
    // has and Relayout() where the pages go.
    m_renderer.SetWindow(this, "MainPanel", 7);
    // What the skin draws below the pages (the notice strip and the bottom
    // bar with the counters and the unread button) keeps to the panel's
    // bottom edge: on a low screen the pages give way, never the bar.
    if (m_renderer.HasSkinPoint(kPagesBottomRight)) m_renderer.FollowBottomEdge(m_renderer.GetSkinPoint(kPagesBottomRight).y);
    // Its Relayout() runs while m_railDesign is still empty, so LayOutRail() has moved no tab when
    // the loop below records where the skin put them. Recording later would take moved places for
    // the design.
    LoadMainCtrls();
    for (int id : kFixedTabs)
        if (SkinButton* tab = m_renderer.GetSkinButton(id)) m_railDesign[id] = {tab->GetRect().y, tab->GetRect().height};
    DaxEventManager::GetInstance()->Register(this, daxEVT_SEARCH_BEGIN);
    MsgUnreadManager::GetInstance()->SetHeadPanel(this);
    DaxMsnQQPanelManager::GetInstance()->GetMsnQQPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize);

    SkinButton* b1117 = m_renderer.GetSkinButton(1117);
    SkinButton* b1118 = m_renderer.GetSkinButton(1118);
    if (b1117 && b1118) {
        b1117->Show(true);
        b1118->Show(false);
    }

    // The hooks get the panel with its controls and first pages in place. 1215 and 1216 are set
    // only afterwards, so what a hook shows or hides of that pair is overwritten when the skin has
    // both.
    auto* context = new DefaultInterceptorContext;  // released by the run
    context->SetPtrParam(this);
    InterceptorHelper::execute("DaxFrmMain::Create", context);

    SkinButton* b1215 = m_renderer.GetSkinButton(1215);
    SkinButton* b1216 = m_renderer.GetSkinButton(1216);
    if (b1215 && b1216) {
        b1215->Show(true);
        b1216->Show(false);
    }
    return true;
}

// Starts at 0 by 0; the next Relayout() gives a page in m_tabPages its real size, and the notice
// page its own area.
wxIEPanel* DaxFrmMain::CreateBrowserPage(long style) {
    return new wxIEPanel(this, this, wxID_ANY, wxDefaultPosition, wxSize(0, 0), style, "panel");
}

// Makes the first pages, the optional ones only where the skin has their button. Tabs not made
// here get their page from ShowTab() on first use. The search and notice panels stay out of
// m_tabPages, so switching tabs does not hide them.
void DaxFrmMain::LoadMainCtrls() {
    SetBackgroundColour(wxColour("#ffffff"));
    m_searchPanel = new DaxSearchPanel(this, wxID_ANY, 1);
    m_searchPanel->SetWindowSkin("search_panel");

    auto* org = new OrgTabPanel(this, wxID_ANY);
    org->Show();
    m_tabPages[ID_TAB_ORG] = org;
    SelectTabButton(m_renderer, ID_TAB_ORG);

    m_tabPages[ID_TAB_MYPANEL] = CreateBrowserPage(kPageStyle);
    if (m_renderer.GetSkinButton(ID_TAB_MICROPORTAL)) m_tabPages[ID_TAB_MICROPORTAL] = CreateBrowserPage(kPageStyle);
    if (m_renderer.GetSkinButton(ID_TAB_CUSTOM)) m_tabPages[ID_TAB_CUSTOM] = CreateBrowserPage(kPageStyle);
    if (m_renderer.GetSkinButton(ID_TAB_VIEWBOARD)) m_tabPages[ID_TAB_VIEWBOARD] = CreateBrowserPage(kBoardStyle);
    m_noticePanel = CreateBrowserPage(kBoardStyle);
    if (m_renderer.GetSkinButton(ID_TAB_SOFTPHONE)) {
        auto* phone = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxSize(0, 0), wxHSCROLL | wxVSCROLL,
                                           wxPanelNameStr);
        phone->Hide();
        m_tabPages[ID_TAB_SOFTPHONE] = phone;
    }
    if (SkinButton* weather = m_renderer.GetSkinButton(ID_WEATHER)) weather->Show(false);
    Relayout();
}

// Looks up without inserting. Null means either that the tab has no entry or that its slot is
// empty, as ReLoadPanel() leaves it.
wxWindow* DaxFrmMain::GetTabPage(int id) const {
    auto it = m_tabPages.find(id);
    return it == m_tabPages.end() ? nullptr : it->second;
}

// Opens a tab in four steps: make the page if the slot is empty, select the button, load the
// content, then swap the visible page. Loading differs by tab: some navigate once, others refresh
// on every visit.
void DaxFrmMain::ShowTab(int id) {
    wxWindow*& slot = m_tabPages[id];
    if (!slot) {
        switch (id) {
            case ID_TAB_OUTERLINK:
                slot = new OuterLinkerPanel(this, wxID_ANY, wxDefaultPosition, wxSize(0, 0));
                break;
            case ID_TAB_MSNQQ:
                slot = DaxMsnQQPanelManager::GetInstance()->GetMsnQQPanel(this, wxID_ANY, wxDefaultPosition,
                                                                           wxDefaultSize);
                break;
            case ID_TAB_DESKPHONE:
                slot = GetDeskcallUIPanel(this);
                break;
            case ID_TAB_DIRECT:
                slot = new DirectPanel(this, wxID_ANY, wxDefaultPosition, wxSize(0, 0));
                break;
            default:
                // An id with no case of its own lands here: a label page inside the label range,
                // otherwise a plain browser page. That also rebuilds browser tabs emptied by
                // ReLoadPanel().
                if (IsLabelTab(id))
                    slot = new LabelIEPanel(this, this);
                else
                    slot = CreateBrowserPage(kPageStyle);
                break;
        }
        Relayout();
    }
    wxWindow* page = m_tabPages[id];  // Relayout does not touch the map, but read it afresh
    SelectTabButton(m_renderer, id);
    // The button is already selected at this point; with no page to show, the one visible before
    // stays up and the next click tries to make it again.
    if (!page) return;

    switch (id) {
        case ID_TAB_MYPANEL:
            // The flag is set only once there is an address. While there is none, nothing is
            // loaded and the next visit tries again; after a successful look-up this tab is not
            // navigated again from here.
            if (!m_myPanelLoaded) {
                const wxString address = AddressOf("mypanel");
                if (!address.empty()) {
                    m_myPanelLoaded = true;
                    // The cast holds because both LoadMainCtrls() and the default case above fill
                    // this slot with a browser page; putting another window class there would
                    // break it.
                    static_cast<wxIEPanel*>(page)->OnNavigate(address);
                }
            }
            break;
        case ID_TAB_OUTERLINK:
            if (auto* links = dynamic_cast<OuterLinkerPanel*>(page)) links->LoadOuterLinker();
            break;
        case ID_TAB_MSNQQ:
            if (auto* accounts = dynamic_cast<DaxMsnQQPanel*>(page)) {
                // Shown to a user who is not signing in offline and has no account bound.
                // ShowModal() blocks, so the tab's page comes up only after the tip is closed.
                if (PresenceManager::GetInstance()->GetNextPresence() != 2 && accounts->GetMyMsnAccount().empty()) {
                    BindMsnTipDlg tip(nullptr, wxID_ANY, _("Tip"), wxDefaultPosition);
                    tip.ShowModal();
                }
                accounts->ShowMsn();
            }
            break;
        case ID_TAB_VIEWBOARD:
            if (!m_viewBoardLoaded) {
                const wxString address = AddressOf("viewboard");
                if (!address.empty()) {
                    m_viewBoardLoaded = true;
                    static_cast<wxIEPanel*>(page)->OnNavigate(address);
                    page->Enable(true);
                }
            }
            break;
        case ID_TAB_DIRECT:
            if (auto* directory = dynamic_cast<DirectPanel*>(page)) directory->LoadDirects();
            break;
        case ID_TAB_CUSTOM: {
            // No loaded flag here: the page is navigated afresh on every visit that finds an
            // address.
            const wxString address = AddressOf("custompanel");
            if (!address.empty()) static_cast<wxIEPanel*>(page)->OnNavigate(address);
            break;
        }
        case ID_TAB_MICROPORTAL:
            if (!m_microPortalLoaded) {
                const wxString address = AddressOf("microportal");
                if (!address.empty()) {
                    m_microPortalLoaded = true;
                    static_cast<wxIEPanel*>(page)->OnNavigate(address);
                }
            }
            break;
        default:
            if (IsLabelTab(id)) {
                // The tab id itself is the key to the address, which is looked up again on every
                // visit rather than kept with the page.
                if (auto* label = dynamic_cast<LabelIEPanel*>(page))
                    label->Reload(InterfaceLabelsManager::GetInstance()->PersisteGetUrlByIndex(id));
            }
            break;
    }

    // The new page is shown before the others are hidden, so the area is not left empty in
    // between. Hiding walks the whole map, so it does not matter which tab was open.
    page->Show();
    for (const auto& entry : m_tabPages) {
        if (entry.second && entry.second != page && entry.second->IsShown()) entry.second->Hide();
    }
}

// Zero from the interceptors means the click was not taken over, and only then is the tab opened.
// Hooks for tab clicks run under the OnIconButton name, not under the name of this method.
void DaxFrmMain::OnTabButton(wxCommandEvent& event) {
    auto* context = new DefaultInterceptorContext;  // released by the run
    context->SetIParam(event.GetId());
    if (InterceptorHelper::execute("DaxFrmMain::OnIconButton", context) == 0) ShowTab(event.GetId());
}

// Posts a click instead of calling ShowTab(), so the switch runs after the current event and
// passes the interceptors like a real click. The inner tab of the page is selected again at once,
// before that click is handled.
void DaxFrmMain::ShowDefaultWindow() {
    wxWindow* page = GetTabPage(ID_TAB_ORG);
    if (!page || !page->IsKindOf(wxCLASSINFO(wxPanel))) return;
    wxCommandEvent click(wxEVT_BUTTON, ID_TAB_ORG);
    click.SetEventObject(this);
    AddPendingEvent(click);
    if (auto* org = dynamic_cast<OrgTabPanel*>(page)) {
        const int current = org->GetCurrentTab();
        if (org->GetTabPanel(current)) org->SelectTab(current);
    }
}

void DaxFrmMain::PrepareFirstBrowserPage() {
    if (auto* page = dynamic_cast<wxIEPanel*>(GetTabPage(ID_TAB_MYPANEL))) page->PrepareBrowser();
}

void DaxFrmMain::PrepareBrowserEngine() { wxIEHtmlWin::PrepareEngineContext(); }

// Destroys a tab's page and empties its slot, so that layout and tab switching do not touch a dead
// window. Other tabs are rebuilt by ShowTab() on the next click; the ID_TAB_ORG page is rebuilt
// here at once.
void DaxFrmMain::ReLoadPanel(int id) {
    auto it = m_tabPages.find(id);
    if (it != m_tabPages.end()) {
        if (it->second) it->second->Destroy();
        it->second = nullptr;
    }
    if (id != ID_TAB_ORG) return;
    auto* org = new OrgTabPanel(this, wxID_ANY);
    org->Show();
    m_tabPages[ID_TAB_ORG] = org;
    SelectTabButton(m_renderer, ID_TAB_ORG);
    Relayout();
}

// Works from the recorded skin places, not from where the tabs are now, so the shifts of repeated
// resizes do not add up. Hidden tabs are left out of the calculation.
void DaxFrmMain::LayOutRail() {
    // Tabs closer than this would leave no room around their icons.
    constexpr int kLeastStep = 24;
    std::vector<SkinButton*> shown;
    std::vector<talvix::shell::RailTab> tabs;
    for (const auto& [id, design] : m_railDesign) {
        SkinButton* tab = m_renderer.GetSkinButton(id);
        if (!tab || !tab->IsShown()) continue;
        shown.push_back(tab);
        tabs.push_back(design);
    }
    // A skin without point 3004 sets no lower limit, so the largest int stands in.
    const int bottom = m_renderer.HasSkinPoint(kPagesBottomRight) ? m_renderer.GetSkinPoint(kPagesBottomRight).y
                                                                  : std::numeric_limits<int>::max();
    const talvix::shell::RailPlaces places = talvix::shell::PlaceRailTabs(tabs, bottom, kLabelTabStep, kLeastStep);
    for (size_t i = 0; i < shown.size(); ++i) {
        wxRect rect = shown[i]->GetRect();
        if (rect.y == places.tops[i] && rect.height == places.heights[i]) continue;
        rect.y = places.tops[i];
        rect.height = places.heights[i];
        shown[i]->SetRect(rect);
    }
}

void DaxFrmMain::Relayout() {
    // First, because the skin points below the pages move with the panel height; read earlier,
    // they would still describe the old size.
    m_renderer.FitHeight(GetClientSize().y);
    LayOutRail();
    // Point a must be the top left corner; the size is the distance to b. Points (40, 60) and
    // (300, 460) give a 260 by 400 area at (40, 60).
    auto area = [this](int a, int b) {
        const wxPoint p1 = m_renderer.GetSkinPoint(a);
        const wxPoint p2 = m_renderer.GetSkinPoint(b);
        return wxRect(p1.x, p1.y, std::abs(p1.x - p2.x), std::abs(p1.y - p2.y));
    };
    const wxRect pages = area(3003, kPagesBottomRight);
    for (const auto& entry : m_tabPages) {
        if (entry.second) entry.second->SetSize(pages.x, pages.y, pages.width, pages.height, wxSIZE_AUTO);
    }
    if (m_searchPanel) {
        const wxRect r = area(3005, 3006);
        m_searchPanel->SetSize(r.x, r.y, r.width, r.height, wxSIZE_AUTO);
    }
    if (m_noticePanel) {
        const wxRect r = area(3007, 3008);
        m_noticePanel->SetSize(r.x, r.y, r.width, r.height, wxSIZE_AUTO);
    }
}

void DaxFrmMain::OnSize(wxSizeEvent&) {
    Relayout();
}

void DaxFrmMain::OnEraseCmBox(wxEraseEvent& event) {
    event.Skip();
}

void DaxFrmMain::OnClientChatRoomChange(wxCommandEvent&) {}

void DaxFrmMain::OnChildFocus(wxChildFocusEvent&) {}

// ---- own status ---------------------------------------------------------------

wxImage DaxFrmMain::MakeHeadPicture(const wxString& jid, bool useDefault, bool* usedDefault) {
    if (usedDefault) *usedDefault = false;
    const wxRect target = m_renderer.GetSkinRuttonRect(ID_HEAD);
    wxString path;
    wxBitmap picture = VCardUtil::GetUseImage(jid, path, 0, true);
    if (!picture.IsOk()) {
        if (!useDefault) return wxImage();
        const DaxUserSimpleInfo record = GetUserSimpleInfo(jid);
        // Only gender 1 gets the girl picture; any other value gets the boy.
        picture = DaxSkinResource::GetInstance()->GetBitmap(record.GetGender() == 1 ? "defgirlimage" : "defboyimage");
        // Set even if the skin lacks the default bitmap, so ReSetStatus() still lets a later vCard
        // supply a picture.
        if (usedDefault) *usedDefault = true;
        if (!picture.IsOk()) return wxImage();
    }
    wxImage image = talvix::shell::FitHeadPicture(picture.ConvertToImage(), target.width, target.height);
    wxImage mark;
    const wxBitmap away = DaxSkinResource::GetInstance()->GetBitmap("defawayimage");
    if (away.IsOk()) mark = away.ConvertToImage();
    return talvix::shell::TintHeadPicture(image, OwnPresenceType(), mark);
}

void DaxFrmMain::SetHeadPicture(const wxImage& picture) {
    SkinButton* head = m_renderer.GetSkinButton(ID_HEAD);
    if (!head || !picture.IsOk()) return;
    head->SetBitmap(talvix::paint::kNormal, wxBitmap(picture));
}

void DaxFrmMain::ShowSubjectChatRoom() {
    const wxString jid = OwnJid();
    const DaxUserSimpleInfo record = GetUserSimpleInfo(jid);
    DaxChatRoom::SetMyUserInfo(ParseName(record.GetFullJid()), record.GetNick());
    // The addresses are looked up only while the flag is set. It is cleared even if both came back
    // empty, so a missing address is not asked for again on the next opening.
    if (m_chatRoomPagesPending) {
        MyWebManager* links = MyWebManager::GetInstance();
        const wxString seatHead = links->GetURL("Talvixseathead");
        if (!seatHead.empty()) DaxChatRoom::LoadSeatHeadUrl(seatHead);
        const wxString welcome = links->GetURL("Talvixwelcome");
        if (!welcome.empty()) DaxChatRoom::LoadWelcomeUrl(welcome);
        m_chatRoomPagesPending = false;
    }
    DaxChatRoom::ShowFrame(MessageManager::GetInstance()->GetSubjectTalkFrameEx());
}

void DaxFrmMain::ReSetStatus() {
    // Without a head button nothing at all is refreshed, the tray icon included.
    if (!m_renderer.GetSkinButton(ID_HEAD)) return;
    const wxString jid = OwnJid();
    const DaxUserSimpleInfo record = GetUserSimpleInfo(jid);

    bool usedDefault = false;
    const wxImage picture = MakeHeadPicture(jid, true, &usedDefault);
    if (usedDefault) m_keepHeadPicture = false;

    const wxString iconTip = DaxBaseShowSetting::GetInstance()->GetShowContent("icontip");
    const wxString tip = talvix::shell::ComputeTrayTip(iconTip, record.IsValid(), record.GetNick(), ParseName(jid));

    // Fallback for a presence type with no known look: the label gets this text, while status
    // button and tray keep what they had.
    wxString statusText = wxGetTranslation(wxString("[Onln]"));
    const int type = OwnPresenceType();
    const talvix::shell::PresenceLook look = talvix::shell::LookOfPresence(type);
    if (look.known) {
        statusText = wxGetTranslation(wxString(look.statusText));
        DaxSkinResource* skin = DaxSkinResource::GetInstance();
        if (SkinButton* status = m_renderer.GetSkinButton(ID_STATUS)) {
            // Hovered and pressed, the button still shows the status the user has.
            const wxBitmap picture = skin->GetBitmap(look.statusBitmap);
            for (auto state : {talvix::paint::kNormal, talvix::paint::kHover, talvix::paint::kPressed})
                status->SetBitmap(state, picture);
            status->SetText(wxGetTranslation(wxString(look.buttonText)));
        }
        DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
        // Offline: the tip drops the user's name, a flashing tray icon is stopped and the three
        // unread counters go to zero.
        if (type == 2) {
            tray->SetTaskBar(skin->GetIcon(look.trayIcon), iconTip);
            if (tray->GetUnReadCount() > 0) tray->StopFlashTask();
            MsgUnreadManager* unread = MsgUnreadManager::GetInstance();
            unread->ResetUnreadNums(0);
            unread->ResetOfflineNums(0);
            unread->ResetUnreadEmailNums(0);  // the server's count no longer holds
        } else {
            tray->SetTaskBar(skin->GetIcon(look.trayIcon), tip);
        }
    }

    SetHeadPicture(picture);

    if (SkinButton* label = m_renderer.GetSkinButton(ID_NAME)) {
        // The label still holds name plus status from the last refresh. The old status is cut off
        // before the text is used again as a name; otherwise each refresh could append one more.
        const wxString stripped = talvix::shell::StripStatusText(label->GetText());
        const wxString labelJid = OwnJid();
        const DaxUserSimpleInfo labelRecord = GetUserSimpleInfo(labelJid);
        const wxString name = talvix::shell::ComputeLabelName(labelRecord.IsValid(), labelRecord.GetNick(), stripped,
                                                              ParseName(labelJid));
        label->SetText(name.empty() ? statusText : name + statusText);
    }

    SkinButton* webOn = m_renderer.GetSkinButton(ID_WEB_ON);
    SkinButton* webOff = m_renderer.GetSkinButton(ID_WEB_OFF);
    if (webOn && webOff) {
        webOn->Show(true);
        webOff->Show(false);
    }
}

// Puts only the name on the label, without a status: the nick if the user record is valid, else
// the name taken from the JID.
void DaxFrmMain::SetDefaultStatus() {
    const wxString jid = DaxJabberJob::GetInstance()->GetMyJid();
    wxString name = ParseName(jid);
    const DaxUserSimpleInfo record = GetUserSimpleInfo(jid);
    if (record.IsValid()) name = record.GetNick();
    if (SkinButton* label = m_renderer.GetSkinButton(ID_NAME)) label->SetText(name);
}

void DaxFrmMain::OnReceivePresence(JabberSimpleEvent& event) {
    const Presence* presence = Presence::FromBean(event.GetBean());
    if (!presence) return;
    // The JID of a presence may carry a resource, so that is cut off before comparing. Other
    // people's presences stop here.
    if (IsEqualJid(GetJidWithoutResource(presence->GetJid()), OwnJid())) ReSetStatus();
}

void DaxFrmMain::OnUserInfoChanged(wxCommandEvent& event) {
    if (IsEqualJid(event.GetString(), DaxJabberJob::GetInstance()->GetMyJid())) ReSetStatus();
}

void DaxFrmMain::OnUserCome(JabberEvent& event) {
    // The event carries the arrived records; the own one is in the people store by now.
    const auto* users = dynamic_cast<const DepartUser*>(event.GetDaxXml());
    if (!users) return;
    const wxString myJid = GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    bool mine = false;
    for (const wxString& jid : users->GetJids()) mine = mine || IsEqualJid(jid, myJid);
    if (!mine) return;
    const DaxUserSimpleInfo record = GetUserSimpleInfo(myJid);
    const wxString iconTip = DaxBaseShowSetting::GetInstance()->GetShowContent("icontip");
    const wxString name = ParseName(myJid);
    const wxString tip = iconTip.empty() ? wxString::Format("Talvix:%s(%s)", record.GetNick(), name)
                                         : wxString::Format("%s:%s(%s)", iconTip, record.GetNick(), name);
    // Sets the online icon first; ReSetStatus() then replaces icon and tip when the presence type
    // is a known one, so this lasts only for an unknown type or a skin without a head button.
    DaxTaskBarManager::GetInstance()->SetTaskBar(DaxSkinResource::GetInstance()->GetIcon("ico_taskbar_online"), tip);
    ReSetStatus();
}

void DaxFrmMain::OnUserVCard(JabberEvent& event) {
    // True until ReSetStatus() had to use a default picture, so a user with a picture of their own
    // is not redrawn for each vCard. The flag is not set back here, so later vCards are applied as
    // well.
    if (m_keepHeadPicture) return;
    const wxString myJid = GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    if (GetJidWithoutResource(event.GetString()) != myJid) return;
    if (!m_renderer.GetSkinButton(ID_HEAD)) return;
    // No default is asked for, so a vCard without a picture leaves the button as it is.
    const wxImage picture = MakeHeadPicture(myJid, false, nullptr);
    if (picture.IsOk()) SetHeadPicture(picture);
}

void DaxFrmMain::OnUserHeadChanged(wxCommandEvent&) {
    if (!m_renderer.GetSkinButton(ID_HEAD)) return;
    // Unlike a vCard, this pays no heed to m_keepHeadPicture and accepts the default, so a removed
    // picture gives way to it.
    SetHeadPicture(MakeHeadPicture(DaxJabberJob::GetInstance()->GetMyJid(), true, nullptr));
}

void DaxFrmMain::OnUserStatusChange(wxCommandEvent& event) {
    DaxMenuProvider::GetInstance()->DealWithMenu(event);
}

// ---- later work: each body is filled by the work that owns it ---------------------

void DaxFrmMain::OnMSHTMLDocumentComplete(wxIEPanel*, wxActiveXEvent&) {}

