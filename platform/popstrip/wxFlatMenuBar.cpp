#include "wxFlatMenuBar.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "wxFlatMenu.h"

namespace {
const int kPad = 8;
const int kHeight = 22;
}  // namespace

wxFlatMenuBar::wxFlatMenuBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxControl(parent, id, pos, size, style) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &wxFlatMenuBar::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &wxFlatMenuBar::OnLeftDown, this);
    if (size.y <= 0) SetSize(wxSize(size.x, kHeight));
}

wxFlatMenuBar::~wxFlatMenuBar() {
    for (Entry& entry : m_menus) delete entry.menu;
}

bool wxFlatMenuBar::Append(wxFlatMenu* menu, const wxString& title) {
    if (!menu) return false;
    m_menus.push_back(Entry{menu, title, wxRect()});
    Measure();
    Refresh();
    return true;
}

wxFlatMenu* wxFlatMenuBar::GetMenu(size_t index) const {
    return index < m_menus.size() ? m_menus[index].menu : nullptr;
}

wxMenuItem* wxFlatMenuBar::FindMenuItem(int id) const {
    for (const Entry& entry : m_menus) {
        if (wxMenuItem* item = entry.menu->FindItem(id)) return item;
    }
    return nullptr;
}

wxSize wxFlatMenuBar::DoGetBestSize() const {
    int width = 0;
    for (const Entry& entry : m_menus) width = std::max(width, entry.rect.GetRight() + 1);
    return wxSize(width + kPad, kHeight);
}

void wxFlatMenuBar::Measure() {
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    int x = 0;
    for (Entry& entry : m_menus) {
        const wxString label = wxStripMenuCodes(entry.title);
        const int width = dc.GetTextExtent(label).x + 2 * kPad;
        entry.rect = wxRect(x, 0, width, kHeight);
        x += width;
    }
}

void wxFlatMenuBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    for (const Entry& entry : m_menus) {
        const wxString label = wxStripMenuCodes(entry.title);
        const wxSize extent = dc.GetTextExtent(label);
        dc.DrawText(label, entry.rect.x + kPad, (GetClientSize().y - extent.y) / 2);
    }
}

void wxFlatMenuBar::OnLeftDown(wxMouseEvent& event) {
    for (Entry& entry : m_menus) {
        if (entry.rect.Contains(event.GetPosition())) {
            // Commands of the popup reach the parent: the window the bar serves.
            GetParent()->PopupMenu(entry.menu, ClientToScreen(entry.rect.GetBottomLeft()) -
                                                   GetParent()->GetScreenPosition() -
                                                   GetParent()->GetClientAreaOrigin());
            return;
        }
    }
    event.Skip();
}
