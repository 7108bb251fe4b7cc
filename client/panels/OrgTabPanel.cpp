// The contacts area with its tabs.
#include "OrgTabPanel.h"

#include <algorithm>

#include "DaxDirectTree.h"
#include "DaxEventManager.h"
#include "DaxFrmMain.h"
#include "DaxJabberEventCenter.h"
#include "DaxRecentUserTree.h"
#include "DaxSkinResource.h"
#include "DaxUsualDepart.h"
#include "GroupPanel.h"
#include "InterceptorHelper.h"
#include "OrgEventTypes.h"
#include "OrgPanel.h"
#include "SkinButton.h"
#include "UsualContactPersonTree.h"

namespace {
// These ids name the skin buttons and are also the ids of their click events. A tab missing here
// would neither react to clicks nor lose its selected look.
const int kTabIds[] = {1001, 1020, 1010, 1002, 1009, 1003, 1004, 1005, 1006};

/// The tab buttons are one group: the chosen one is drawn selected, every other one not.
void MarkSelected(BitmapPanelRenderer& renderer, int id) {
    // Only buttons whose state changes are set: going from 1001 to 1003 touches those two, and ids
    // the skin has no button for are passed over.
    for (int tab : kTabIds)
        if (SkinButton* button = renderer.GetSkinButton(tab))
            if (button->IsSelected() != (tab == id)) button->SetSelect(tab == id, true);
}
}  // namespace

OrgTabPanel::OrgTabPanel(wxWindow* parent, int id) {
    wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    // Must precede CreateDefaultPages, which looks up the renderer's buttons to mark the default
    // tab.
    m_renderer.SetWindow(this, "orgpanel", 7);
    // The pages end at the panel's bottom edge, however high the panel: on a
    // low screen the online count at their foot stays in view.
    if (m_renderer.HasSkinPoint(2002)) m_renderer.FollowBottomEdge(m_renderer.GetSkinPoint(2002).y);
    CreateDefaultPages();
    for (int tab : kTabIds) Bind(wxEVT_COMMAND_BUTTON_CLICKED, &OrgTabPanel::OnTabButton, this, tab);
    Bind(wxEVT_SIZE, &OrgTabPanel::OnSize, this);
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_USER_COME, "OrgTabPanel",
                                                  "jabEVT_JABBER_USER_COME");
    SetBackgroundColour(*wxWHITE);
}

OrgTabPanel::~OrgTabPanel() {
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    DaxEventManager::UnRegister(this);
    // Drops the pointers only; the pages are child windows and go with this panel.
    m_pages.clear();
}

void OrgTabPanel::CreateDefaultPages() {
    m_pages.clear();
    m_pages[1001] = new OrgPanel(this, -1, 1001);
    // The second organisation page is left out only when this hook returns 0.
    if (InterceptorHelper::execute("IsNewCustomerOrgTabPanel") != 0) m_pages[1010] = new OrgPanel(this, -1, 1010);
    // A result of 0 means no choice and falls back to 1001. Only the button is marked here;
    // showing one page and hiding the others is the work of SelectTab.
    const int chosen = InterceptorHelper::execute("GetDefaultOrgTabPanel");
    m_currentTab = m_defaultTab = chosen != 0 ? chosen : 1001;
    MarkSelected(m_renderer, m_defaultTab);
}

void OrgTabPanel::ApplySelectionColours(dax::wxTreeListCtrl* tree) {
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    const wxColour select = skin->GetColour("color_tree_select");
    const wxColour border = skin->GetColour("color_tree_select_border");
    tree->SetSelectItemColour(select, border);
    tree->SetUnFocusSelectItemColour(select, border);
    tree->SetSelectFontColour(skin->GetColour("color_tree_select_font"));
}

void OrgTabPanel::ConnectScroll(wxWindow* tree, OrgTabPanel* receiver) {
    if (!tree || !receiver) return;
    for (const auto& type : {wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                             wxEVT_SCROLL_THUMBTRACK})
        tree->Bind(type, &OrgTabPanel::OnTreeScroll, receiver);
}

wxWindow* OrgTabPanel::GetTabPanel(int tabId) {
    if (tabId == -1) return nullptr;
    // Asking for an unknown tab adds a null entry to the map, so every loop over the pages must
    // test the pointer.
    return m_pages[tabId];
}

// Shows the tab's page, making it on first use, refreshes its list and hides the other pages. For
// 1020 the page id becomes 1001 while the button marked is still 1020, so two buttons share one
// page.
void OrgTabPanel::SelectTab(int tabId) {
    if (tabId < 0) tabId = 1001;
    const int pageId = tabId == 1020 ? 1001 : tabId;
    m_currentTab = pageId;
    // A reference into the map, so assigning a new page below also stores it. It stays valid
    // because std::map does not move its entries.
    wxWindow*& page = m_pages[pageId];
    if (page) page->Show();
    MarkSelected(m_renderer, tabId);
    bool created = false;
    if (!page) {
        dax::wxTreeListCtrl* tree = nullptr;
        switch (tabId) {
            case 1002:
            case 1009: {
                auto* group = new GroupPanel(this, tabId == 1002 ? 0 : 1, -1);
                group->InitTree();
                page = group;
                break;
            }
            case 1003: tree = new DaxUsualDepart(this, -1); break;
            case 1004: tree = new UsualContactPersonTree(this, -1); break;
            case 1005: tree = new DaxRecentUserTree(this, -1); break;
            case 1006: tree = new DaxDirectTree(this, -1); break;
            default: break;
        }
        if (tree) {
            ApplySelectionColours(tree);
            // The casts find the tree's real class, as the common base pointer is not used to
            // reach OnInitData.
            if (auto* t = dynamic_cast<DaxUsualDepart*>(tree)) t->OnInitData();
            if (auto* t = dynamic_cast<UsualContactPersonTree*>(tree)) t->OnInitData();
            if (auto* t = dynamic_cast<DaxRecentUserTree*>(tree)) t->OnInitData();
            if (auto* t = dynamic_cast<DaxDirectTree*>(tree)) t->OnInitData();
            page = tree;
        }
        if (page) {
            created = true;
            // A new page has only its default size, and no size event of this panel need follow to
            // place it.
            Relayout();
        }
    }
    // Runs on every selection, so these lists are loaded again each time their tab is chosen, not
    // just when the page is made.
    if (page) {
        if (auto* t = dynamic_cast<DaxUsualDepart*>(page)) t->LoadUsualDepart();
        if (auto* t = dynamic_cast<UsualContactPersonTree*>(page)) t->LoadGroup(0);
        if (auto* t = dynamic_cast<DaxRecentUserTree*>(page)) t->LoadRecent();
        if (auto* t = dynamic_cast<DaxDirectTree*>(page)) t->LoadDirects();
        // Connected only once per page; binding again on each selection would run OnTreeScroll
        // several times for one scroll.
        if (created) ConnectScroll(page, this);
    }
    for (auto& entry : m_pages)
        if (entry.first != pageId && entry.second) entry.second->Hide();
}

void OrgTabPanel::Relayout() {
    // Comes before the points are read, because the lower one may follow the panel's bottom edge.
    // With points at y 60 and 400, the pages start at 58 and are 340 high.
    m_renderer.FitHeight(GetClientSize().y);
    const wxPoint p1 = m_renderer.GetSkinPoint(2001);
    const wxPoint p2 = m_renderer.GetSkinPoint(2002);
    for (auto& entry : m_pages)
        if (entry.second)
            entry.second->SetSize(p1.x, p1.y - 2, std::abs(p1.x - p2.x), std::max(0, p2.y - p1.y));
}

void OrgTabPanel::OnTabButton(wxCommandEvent& event) { SelectTab(event.GetId()); }

void OrgTabPanel::OnSize(wxSizeEvent& event) {
    Relayout();
    event.Skip();
}

void OrgTabPanel::OnTreeScroll(wxScrollEvent& event) {
    // Not wxDynamicCast: it converts to DaxFrmMain before it checks the type.
    if (auto* main = dynamic_cast<DaxFrmMain*>(GetParent())) {
        // The event carries no real position; it serves only to run the main panel's own move
        // handling.
        wxMoveEvent move(wxPoint(0, 0), 0);
        main->OnMove(move);
    }
    event.Skip();
}
