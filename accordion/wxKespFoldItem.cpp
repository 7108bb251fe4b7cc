/*
 * Joins a caption and a window into one page and reports its changes to the parent. The open or
 * closed state lives in the caption, so the page has no second copy to keep in step. Expand() and
 * Collapse() set the state, then the window's visibility, and send the event last; the page's new
 * height comes from the book's layout in answer to it.
 */
#include "wxKespFoldItem.h"

#include "wxKespFoldCaption.h"
#include "wxKespFoldEvent.h"

wxBEGIN_EVENT_TABLE(wxKespFoldItem, wxPanel)
    EVT_SIZE(wxKespFoldItem::OnSize)
    EVT_KESPFOLD(wxID_ANY, wxKespFoldItem::OnFoldEvent)
wxEND_EVENT_TABLE()

wxKespFoldItem::wxKespFoldItem(wxWindow* parent, const wxString& label, bool /*expanded*/) {
    // Must come before Create(): the pointers have no initializers, and OnSize() reads them on any
    // size event.
    Init();
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    m_caption = new wxKespFoldCaption(this);
    m_caption->SetLabel(label);
}

wxKespFoldItem::wxKespFoldItem(wxWindow* parent, const wxString& label, wxWindow* window, bool expanded)
    : wxKespFoldItem(parent, label, expanded) {
    SetFoldWindow(window);
}

// The caption and the page's window are child windows, which wx destroys with their parent.
wxKespFoldItem::~wxKespFoldItem() = default;

void wxKespFoldItem::Init() {
    m_caption = nullptr;
    m_window = nullptr;
    m_windowSize = wxDefaultSize;
}

void wxKespFoldItem::SetLabel(const wxString& label) {
    if (m_caption) m_caption->SetLabel(label);
}

wxString wxKespFoldItem::GetLabel() const {
    return m_caption ? m_caption->GetLabel() : wxString();
}

void wxKespFoldItem::SetFoldWindow(wxWindow* window) {
    m_window = window;
    if (!window) return;
    // Comes before Move(), whose position counts from the parent's corner.
    window->Reparent(this);
    window->Move(0, GetCaptionHeigth());
    if (m_windowSize != wxDefaultSize) window->SetSize(m_windowSize);
    // A closed page keeps its window out of sight and out of keyboard reach.
    window->Show(IsExpand());
}

void wxKespFoldItem::SetCaptionBitmap(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& pressed) {
    if (m_caption) m_caption->SetCaptionBitmap(normal, hover, pressed);
}

void wxKespFoldItem::SetCaptionFont(const wxFont& font, const wxColour& colour) {
    if (m_caption) m_caption->SetCaptionFont(font, colour);
}

bool wxKespFoldItem::IsExpand() const {
    return m_caption && m_caption->GetFoldState() == wxKespFoldCaption::kFoldExpanded;
}

void wxKespFoldItem::Expand() {
    if (!m_caption || m_caption->GetFoldState() == wxKespFoldCaption::kFoldExpanded) return;
    m_caption->SetFoldState(wxKespFoldCaption::kFoldExpanded);
    if (m_window) m_window->Show();
    SendCollapseEvent(true);
}

void wxKespFoldItem::Collapse() {
    // A new page is in neither state, so its first Collapse() passes this test and sends its
    // event.
    if (!m_caption || m_caption->GetFoldState() == wxKespFoldCaption::kFoldCollapsed) return;
    m_caption->SetFoldState(wxKespFoldCaption::kFoldCollapsed);
    // Hidden before the event goes out: a one-page book reopens its lone page from inside that
    // event, and hiding afterwards would leave an open page with no window in sight.
    if (m_window) m_window->Hide();
    SendCollapseEvent(false);
}

// Runs the book's handlers before returning. The id is the book's and the object is the page, so a
// listener can bind by book and still tell pages apart.
void wxKespFoldItem::SendCollapseEvent(bool expanded) {
    wxKespFoldEvent event(wxEVT_KESPFOLD_EVENT, 0);
    event.SetCollapsed(!expanded);
    event.SetExpand(expanded);
    event.SetEventObject(this);
    if (wxWindow* book = GetParent()) {
        event.SetId(book->GetId());
        book->GetEventHandler()->ProcessEvent(event);
    }
}

wxSize wxKespFoldItem::Layout(const wxPoint& pt) {
    Move(pt);
    return GetSize();
}

void wxKespFoldItem::OnSize(wxSizeEvent& event) {
    if (m_caption) m_caption->SetSize(event.GetSize().x, GetCaptionHeigth());
    if (m_window && m_windowSize != wxDefaultSize) m_window->SetSize(m_windowSize);
}

void wxKespFoldItem::OnFoldEvent(wxKespFoldEvent& event) {
    // Only this page's own caption speaks for it; clicks from a book nested
    // in the page window pass by unchanged.
    if (event.IsCaptionClicked() && event.GetEventObject() == m_caption) event.SetEventObject(this);
    // Without this the event would stop here and the book would hear of no click.
    event.Skip();
}
