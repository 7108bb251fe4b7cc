#pragma once
// The contacts area: tab buttons over one page of people trees.
#include <map>

#include <wx/panel.h>

#include "BitmapPanelRenderer.h"

namespace dax {
class wxTreeListCtrl;
}
class wxScrollEvent;

/// The contacts area of the main panel: a skinned strip of tab buttons
/// ("orgpanel") over one page area. The organisation pages exist from the
/// start, the other pages from their tab's first selection.
class OrgTabPanel : public wxPanel {
public:
    OrgTabPanel(wxWindow* parent, int id);
    ~OrgTabPanel() override;

    /// Shows the page of `tabId` (1020 is the organisation page with its own button).
    void SelectTab(int tabId);
    /// The page of `tabId`; null for -1 and for a tab without a page.
    wxWindow* GetTabPanel(int tabId);
    int GetDefaultTab() const { return m_defaultTab; }
    int GetCurrentTab() const { return m_currentTab; }
    /// Places every page in the area the skin defines.
    void Relayout();
    /// Scrolling any tree closes the main panel's search help; the tree still scrolls.
    void OnTreeScroll(wxScrollEvent& event);
    /// Connects a tree's five scroll events to OnTreeScroll of `receiver`.
    static void ConnectScroll(wxWindow* tree, OrgTabPanel* receiver);
    /// The skin's three selection colours on a people tree.
    static void ApplySelectionColours(dax::wxTreeListCtrl* tree);

    BitmapPanelRenderer& GetRenderer() { return m_renderer; }

private:
    void CreateDefaultPages();
    void OnTabButton(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    BitmapPanelRenderer m_renderer;
    std::map<int, wxWindow*> m_pages;  // children of this panel; wx owns them
    int m_currentTab = -1;
    int m_defaultTab = 1001;
};
