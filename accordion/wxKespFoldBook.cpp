/*
 * Keeps the list of pages, stacks them, and turns fold events into page changes. A page reports to
 * the book while its Expand() or Collapse() is still running, and the handler may then change
 * other pages, so fold events nest. A click takes the same path: it opens or closes its page,
 * whose own event then does the rest. The caption look is stored here as well, so that pages added
 * later match those already there.
 */
#include "wxKespFoldBook.h"

#include <algorithm>

#include "wxKespFoldEvent.h"
#include "wxKespFoldItem.h"

// Fold events are taken with any id, since a page's change carries the book's id and a caption
// click the page's.
wxBEGIN_EVENT_TABLE(wxKespFoldBook, wxPanel)
    EVT_SIZE(wxKespFoldBook::OnSize)
    EVT_KESPFOLD(wxID_ANY, wxKespFoldBook::OnFoldEvent)
wxEND_EVENT_TABLE()

wxKespFoldBook::wxKespFoldBook(wxWindow* parent, wxWindowID id, kespFold_Expand_Mode mode, const wxPoint& pos,
                               const wxSize& size, long style) {
    Create(parent, id, mode, pos, size, style);
}

wxKespFoldBook::~wxKespFoldBook() = default;

bool wxKespFoldBook::Create(wxWindow* parent, wxWindowID id, kespFold_Expand_Mode mode, const wxPoint& pos,
                            const wxSize& size, long style) {
    m_mode = mode;
    return wxPanel::Create(parent, id, pos, size, style, "panel");
}

wxKespFoldItem* wxKespFoldBook::CreateFoldItem(const wxString& label, bool expanded) {
    auto* item = new wxKespFoldItem(this, label);
    item->SetCaptionBitmap(m_normal, m_hover, m_pressed);
    item->SetCaptionFont(m_captionFont, m_captionColour);
    // The page must be in the list before its first state change, or OnFoldEvent() would pass over
    // its event. In a one-page book that event closes the page open until now; a first page added
    // with `expanded` false is opened again by it.
    m_items.push_back(item);
    if (expanded)
        item->Expand();
    else
        item->Collapse();
    ReLayout();
    return item;
}

wxKespFoldItem* wxKespFoldBook::CreateFoldItem(const wxString& label, wxWindow* window, bool expanded) {
    wxKespFoldItem* item = CreateFoldItem(label, expanded);
    // Given after the page has its state, so the window is shown or hidden to match.
    item->SetFoldWindow(window);
    ReLayout();  // the new window takes its place at once
    return item;
}

// In a one-page book 300 pixels high with 4 pages, the open page gets 300 - 3 * 20 = 240 and its
// window 220; with the second page open the tops are 0, 20, 260 and 280.
void wxKespFoldBook::ReLayout() {
    const int caption = wxKespFoldItem::GetCaptionHeigth();
    const wxSize size = GetClientSize();
    const int pages = static_cast<int>(m_items.size());
    int y = 0;
    for (wxKespFoldItem* item : m_items) {
        int h = caption;
        if (item->IsExpand()) {
            if (m_mode == kespFOLD_EXPAND_ONLYONE) {
                // A book lower than its captions leaves nothing for the open
                // page; never a negative size (wx reads -1 as "keep").
                h = std::max(0, size.y - caption * (pages - 1));
                if (wxWindow* window = item->GetFoldWindow()) window->SetSize(size.x, std::max(0, h - caption));
            } else if (m_mode == kespFOLD_EXPAND_MUTIFOLD) {
                // Here the window's current height decides: one 150 high makes a page of 170, and
                // a page without a window is its caption alone.
                wxWindow* window = item->GetFoldWindow();
                h = caption + (window ? window->GetSize().y : 0);
            } else {
                h = 0;
            }
        }
        item->SetSize(0, y, size.x, h);
        y += h;
    }
}

wxKespFoldItem* wxKespFoldBook::GetItem(size_t index) const {
    return index < m_items.size() ? m_items[index] : nullptr;
}

void wxKespFoldBook::ClearFoldItem() {
    for (wxKespFoldItem* item : m_items) item->Hide();
    m_items.clear();
}

void wxKespFoldBook::SetCaptionBitmap(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& pressed) {
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
    for (wxKespFoldItem* item : m_items) item->SetCaptionBitmap(normal, hover, pressed);
}

void wxKespFoldBook::SetCaptionFont(const wxFont& font, const wxColour& colour) {
    m_captionFont = font;
    m_captionColour = colour;
    for (wxKespFoldItem* item : m_items) item->SetCaptionFont(font, colour);
}

wxSize wxKespFoldBook::GetLeastSize() {
    return wxSize(GetSize().x, wxKespFoldItem::GetCaptionHeigth() * static_cast<int>(m_items.size()));
}

void wxKespFoldBook::OnSize(wxSizeEvent& /*event*/) {
    ReLayout();
}

// Compares addresses, so a null or foreign object is not found; the cast in OnFoldEvent() rests on
// this.
bool wxKespFoldBook::IsOwnPage(const wxObject* object) const {
    return std::find(m_items.begin(), m_items.end(), object) != m_items.end();
}

void wxKespFoldBook::OnFoldEvent(wxKespFoldEvent& event) {
    event.Skip();  // the book's parent hears of every change
    // Events of a book nested in one of the pages pass through untouched.
    if (!IsOwnPage(event.GetEventObject())) return;
    auto* source = static_cast<wxKespFoldItem*>(event.GetEventObject());
    if (event.IsExpand()) {
        if (m_mode == kespFOLD_EXPAND_ONLYONE) {
            for (wxKespFoldItem* item : m_items)
                if (item->IsExpand() && item != source) {
                    item->Collapse();
                    break;
                }
        }
    } else if (event.IsCollapsed()) {
        // A lone page can't stay closed in this mode: it is reopened while its Collapse() is still
        // running.
        if (m_items.size() == 1 && m_mode == kespFOLD_EXPAND_ONLYONE) m_items.front()->Expand();
    } else if (event.IsCaptionClicked()) {
        if (m_mode == kespFOLD_EXPAND_ONLYONE) {
            if (!source->IsExpand()) source->Expand();
        } else if (m_mode == kespFOLD_EXPAND_MUTIFOLD) {
            if (source->IsExpand())
                source->Collapse();
            else
                source->Expand();
        }
    }
    ReLayout();
}
