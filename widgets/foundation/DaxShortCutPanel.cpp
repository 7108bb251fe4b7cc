/*
 * Keeps one link per key in a vertical, scrollable column and reports clicks on the links as
 * shortcut events. m_items holds the records sorted by order and m_links finds the child window
 * for a key, so adding or replacing an item has to touch both. Creating an item does not place it;
 * rows are set out on the next size event.
 */
#include "DaxShortCutPanel.h"

#include <algorithm>

#include "DaxShortCutEvent.h"
#include "wxLinkText.h"

DaxShortCutPanel::DaxShortCutPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                                   const wxString& name)
    : wxScrolledWindow(parent, id, pos, size, style, name) {
    Bind(wxEVT_SIZE, &DaxShortCutPanel::OnSize, this);
    Bind(wxEVT_BUTTON, &DaxShortCutPanel::OnShortCutCommand, this);
}

DaxShortCutPanel::~DaxShortCutPanel() = default;

long DaxShortCutPanel::CreateShortCut(const wxString& key, long order, const wxString& label,
                                      const wxBitmap& bitmap) {
    // Ids rise from 1000 and are not reused: replacing the first item of a fresh column, id 1000,
    // gives its key id 1001.
    auto item = std::make_unique<ShortCutItem>(m_nextId++, order, key, label, bitmap);
    auto old = m_links.find(key);
    if (old != m_links.end()) {
        // The child window goes at once, so a pointer got earlier from GetLink for this key is no
        // longer valid.
        old->second->Destroy();
        m_links.erase(old);
        // Keys compare exactly here as in the link map, so a replacement
        // removes the record whose label it destroyed.
        auto record = std::find_if(m_items.begin(), m_items.end(), [&](const auto& r) { return r->m_key == key; });
        if (record != m_items.end()) m_items.erase(record);
    }
    auto* link = new wxLinkText(this, item->m_id, item->m_label, wxDefaultPosition, wxDefaultSize,
                                wxNO_BORDER | wxTRANSPARENT_WINDOW, "staticText");
    link->SetBitmap(item->m_bitmap);
    m_links[key] = link;
    const long id = item->m_id;
    m_items.push_back(std::move(item));
    // The sort is stable, so items of equal order stay in the order they were added.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const auto& a, const auto& b) { return a->m_order < b->m_order; });
    return id;
}

bool DaxShortCutPanel::IsExistShortCut(const wxString& key) const {
    return m_links.count(key) != 0;
}

wxLinkText* DaxShortCutPanel::GetLink(const wxString& key) const {
    auto it = m_links.find(key);
    return it == m_links.end() ? nullptr : it->second;
}

int DaxShortCutPanel::ScrollUnits(int contentHeight, int viewHeight) {
    if (contentHeight <= viewHeight) return 0;
    // 13 rows of 20 pixels are 260 high; in a 200 pixel view that gives 52 units of 5 pixels.
    return static_cast<int>(contentHeight * 0.2 + 0.5);
}

void DaxShortCutPanel::OnSize(wxSizeEvent& event) {
    LayoutItems(event.GetSize());
}

void DaxShortCutPanel::LayoutItems(const wxSize& size) {
    int y = 0;
    for (const auto& item : m_items) {
        if (wxLinkText* link = GetLink(item->m_key))
            link->SetSize(10, y, size.x - 5, kRowHeight, wxSIZE_AUTO);
        y += kRowHeight;
    }
    // Both calls set the start position back to the top.
    const int units = ScrollUnits(y, size.y);
    if (units == 0)
        SetScrollbars(0, 0, 0, 0, 0, 0, true);
    else
        SetScrollbars(0, kScrollStep, 0, units, 0, 0, true);
}

void DaxShortCutPanel::OnShortCutCommand(wxCommandEvent& event) {
    // Any id the column gave out answers, however many items came before.
    auto record = std::find_if(m_items.begin(), m_items.end(),
                               [&](const auto& r) { return r->m_id == event.GetId(); });
    // A button event with an unknown id goes on up the chain; one that matches stops here and
    // continues only as a shortcut event.
    if (record == m_items.end()) {
        event.Skip();
        return;
    }
    DaxShortCutEvent shortcut(wxEVT_SHORTCUT_BUTTON_CLICKED, GetId());
    shortcut.SetEventObject(this);
    shortcut.SetItemClicked();
    shortcut.SetCollapse(false);
    shortcut.SetClicketId((*record)->m_id);
    shortcut.SetClickedKey((*record)->m_key);
    GetEventHandler()->ProcessEvent(shortcut);
}
