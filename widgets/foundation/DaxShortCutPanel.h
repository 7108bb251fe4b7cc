#pragma once
// The scrolling column of a shortcut pane's items.
#include <map>
#include <memory>
#include <vector>

#include <wx/scrolwin.h>

#include "ShortCutItem.h"

class wxLinkText;

class DaxShortCutPanel : public wxScrolledWindow {
public:
    enum { kFirstId = 1000, kRowHeight = 20, kScrollStep = 5 };

    DaxShortCutPanel(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                     const wxString& name = "panel");
    ~DaxShortCutPanel() override;

    /// Adds an item, replacing one with the same key (exact comparison); the
    /// new item takes a new id. Returns the id.
    long CreateShortCut(const wxString& key, long order, const wxString& label, const wxBitmap& bitmap);
    bool IsExistShortCut(const wxString& key) const;
    void OnCaptionButton(wxCommandEvent&) {}

    /// The item records, in display order; owned by the column.
    const std::vector<std::unique_ptr<ShortCutItem>>& GetItems() const { return m_items; }
    wxLinkText* GetLink(const wxString& key) const;

    /// Vertical scroll units for `contentHeight` pixels of items in a column
    /// `viewHeight` high: 0 when they fit, else the height in 5-pixel steps,
    /// rounded half up.
    static int ScrollUnits(int contentHeight, int viewHeight);

protected:
    void OnSize(wxSizeEvent& event);
    void OnShortCutCommand(wxCommandEvent& event);

private:
    void LayoutItems(const wxSize& size);

    std::vector<std::unique_ptr<ShortCutItem>> m_items;
    std::map<wxString, wxLinkText*> m_links;  // children of the column
    int m_nextId = kFirstId;
};
