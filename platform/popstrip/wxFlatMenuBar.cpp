/*
 * Draws a row of menu titles and opens the matching menu on a click. Append and CoverWithWXMenuBar
 * fill m_menus, whose menus the bar owns. Measure then gives each entry its rectangle, which
 * painting, hit testing and the best size all rely on, so it has to run after each change to the
 * titles or the width. Colours come from an optional copied skin, set through SetSkin.
 */
#include "wxFlatMenuBar.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "wxFlatMenu.h"

namespace {
const int kPad = 8;
const int kMinPad = 2;
const int kHeight = 22;
}  // namespace

wxFlatMenuBar::wxFlatMenuBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxControl(parent, id, pos, size, style) {
    Setup(size);
}

// Spans the parent's client width at the top left corner; without a parent the width is left at
// the default.
wxFlatMenuBar::wxFlatMenuBar(wxWindow* parent, wxWindowID id, wxFlatMenuSkin* skin, bool withToolbar, int iconSize)
    : wxControl(parent, id, wxPoint(0, 0), wxSize(parent ? parent->GetClientSize().x : -1, kHeight), wxBORDER_NONE),
      m_withToolbar(withToolbar),
      m_iconSize(iconSize) {
    Setup(GetSize());
    SetSkin(skin);
}

void wxFlatMenuBar::Setup(const wxSize& size) {
    // wxAutoBufferedPaintDC requires this background style; OnPaint therefore clears the whole bar
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &wxFlatMenuBar::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &wxFlatMenuBar::OnLeftDown, this);
    Bind(wxEVT_SIZE, &wxFlatMenuBar::OnSize, this);
    // wxDefaultSize has a height of -1, so a bar created without a size gets the standard height
    // here.
    if (size.y <= 0) SetSize(wxSize(size.x, kHeight));
}

wxFlatMenuBar::~wxFlatMenuBar() {
    Clear();
}

// Entries hold raw pointers, so the menus must be deleted before the vector is emptied. Pointers
// obtained from GetMenu or FindMenuItem are dead afterwards.
void wxFlatMenuBar::Clear() {
    for (Entry& entry : m_menus) delete entry.menu;
    m_menus.clear();
}

// Null removes the skin and with it the bottom line, but leaves the colours set earlier in place.
void wxFlatMenuBar::SetSkin(const wxFlatMenuSkin* skin) {
    m_skin.reset();
    if (skin) {
        m_skin = *skin;
        SetBackgroundColour(skin->GetBackgroundColour());
        SetForegroundColour(skin->GetTextColour());
    }
    Refresh();
}

// Ownership passes to the bar only when this returns true; a null menu is refused.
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

wxString wxFlatMenuBar::GetMenuTitle(size_t index) const {
    return index < m_menus.size() ? m_menus[index].title : wxString();
}

// Searches the menus from left to right, so with duplicate ids the first match wins. Enable and
// IsEnabled act on that same item.
wxMenuItem* wxFlatMenuBar::FindMenuItem(int id) const {
    for (const Entry& entry : m_menus) {
        if (wxMenuItem* item = entry.menu->FindItem(id)) return item;
    }
    return nullptr;
}

// Deletes the old menus first and measures once after the loop. The source bar is only read, so
// later changes to it need another call.
void wxFlatMenuBar::CoverWithWXMenuBar(const wxMenuBar* bar) {
    Clear();
    if (bar) {
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
            auto* menu = new wxFlatMenu;
            menu->CoverWithWXMenu(bar->GetMenu(i));
            m_menus.push_back(Entry{menu, bar->GetMenuLabel(i), wxRect()});
        }
    }
    Measure();
    Refresh();
}

void wxFlatMenuBar::Enable(int id, bool enable) {
    if (wxMenuItem* item = FindMenuItem(id)) item->Enable(enable);
}

bool wxFlatMenuBar::IsEnabled(int id) const {
    const wxMenuItem* item = FindMenuItem(id);
    return item && item->IsEnabled();
}

wxSize wxFlatMenuBar::DoGetBestSize() const {
    int width = 0;
    // GetRight() is the last pixel inside the rectangle, hence the + 1: a title at x 0 and 40 wide
    // has its right edge at 39 and needs 40.
    for (const Entry& entry : m_menus) width = std::max(width, entry.rect.GetRight() + 1);
    return wxSize(width + kPad, kHeight);
}

// Lays the titles out side by side from x 0, each as wide as its text without mnemonic codes plus
// m_pad on both sides.
void wxFlatMenuBar::Measure() {
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    std::vector<int> text;
    int total = 0;
    for (const Entry& entry : m_menus) {
        text.push_back(dc.GetTextExtent(wxStripMenuCodes(entry.title)).x);
        total += text.back();
    }
    // Titles that would run past the bar's end close up, so every one stays whole.
    m_pad = kPad;
    const int available = GetClientSize().x;
    const int n = static_cast<int>(m_menus.size());
    // Titles of 50, 60 and 40 pixels need 150 + 48 = 198 at full padding. In a bar 180 wide the
    // padding becomes (180 - 150) / 6 = 5, which makes the widths 60, 70 and 50, exactly 180.
    // kMinPad is the floor.
    if (n > 0 && available > 0 && total + 2 * kPad * n > available)
        m_pad = std::max(kMinPad, (available - total) / (2 * n));
    int x = 0;
    for (size_t i = 0; i < m_menus.size(); ++i) {
        const int width = text[i] + 2 * m_pad;
        m_menus[i].rect = wxRect(x, 0, width, kHeight);
        x += width;
    }
}

// The padding depends on the bar's width, so the title rectangles must be worked out again; Skip
// lets wx do its own size handling.
void wxFlatMenuBar::OnSize(wxSizeEvent& event) {
    Measure();
    Refresh();
    event.Skip();
}

wxRect wxFlatMenuBar::GetTitleRect(size_t index) const {
    return index < m_menus.size() ? m_menus[index].rect : wxRect();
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
        // Must use the m_pad that Measure chose, or the text would no longer sit centred in its
        // rectangle.
        dc.DrawText(label, entry.rect.x + m_pad, (GetClientSize().y - extent.y) / 2);
    }
    if (m_skin) {
        // A line under the titles separates the bar from the page below.
        const wxSize size = GetClientSize();
        dc.SetPen(wxPen(m_skin->GetBorderColour()));
        dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
    }
}

void wxFlatMenuBar::OnLeftDown(wxMouseEvent& event) {
    for (Entry& entry : m_menus) {
        // PopupMenu wants the parent's client coordinates, so the title's bottom left corner goes
        // to screen coordinates first, then loses the parent's screen position and client origin.
        if (entry.rect.Contains(event.GetPosition())) {
            // Commands of the popup reach the parent: the window the bar serves.
            GetParent()->PopupMenu(entry.menu, ClientToScreen(entry.rect.GetBottomLeft()) -
                                                   GetParent()->GetScreenPosition() -
                                                   GetParent()->GetClientAreaOrigin());
            return;
        }
    }
    // A click beside the titles is passed on for default handling.
    event.Skip();
}
