/*
 * Keeps one arrow button centred in a panel and flips a state between 1 and 2 on each click. The
 * state and the direction together decide in SetBtn which way the arrow points, and listeners
 * learn of a click through a queued event whose inverted flag is set in state 2. Init must precede
 * CreateContrles, since Init clears the button pointer that CreateContrles fills.
 */
#include "DaxSplitterButton.h"

#include "DaxSkinResource.h"
#include "QBitmapButton.h"

wxBEGIN_EVENT_TABLE(DaxSplitterButton, wxPanel)
    EVT_SIZE(DaxSplitterButton::OnSize)
    EVT_BUTTON(DaxSplitterButton::kArrowButtonId, DaxSplitterButton::OnBtnArrow)
wxEND_EVENT_TABLE()

DaxSplitterButton::DaxSplitterButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style, const wxString& name) {
    wxPanel::Create(parent, id, pos, size, style, name);
    Init();
    CreateContrles();
}

bool DaxSplitterButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name) {
    wxPanel::Create(parent, id, pos, size, style, name);
    CreateContrles();
    return true;
}

void DaxSplitterButton::Init() {
    m_direction = DirectionLeft;
    m_button = nullptr;
    m_state = 0;
}

void DaxSplitterButton::CreateContrles() {
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    m_leftNormal = skin->GetBitmap("splitebtn_leftnormal");
    m_leftHover = skin->GetBitmap("splitebtn_lefthover");
    m_rightNormal = skin->GetBitmap("splitebtn_rightnormal");
    m_rightHover = skin->GetBitmap("splitebtn_righthover");
    // The left picture sets the button's size; without it 8 by 12 is used.
    const wxSize size = m_leftNormal.IsOk() ? m_leftNormal.GetSize() : wxSize(8, 12);
    // Our skinned button: the native GTK button cannot be drawn this small.
    m_button = new QBitmapButton(this, kArrowButtonId, wxNullBitmap, wxDefaultPosition, size, wxBU_AUTODRAW);
    SetBtn();
    m_state = 1;
    SetBackgroundColour(skin->GetColour("splitebtn_background"));
}

void DaxSplitterButton::SetDirection(SplitterDirection direction) {
    if (direction == m_direction) return;
    m_direction = direction;
    SetBtn();
}

void DaxSplitterButton::SetBtn() {
    if (!m_button) return;
    // With DirectionLeft, state 1 shows the left arrow and state 2 the right one; DirectionRight
    // swaps them.
    const bool right = (m_direction == DirectionLeft && m_state == 2) || (m_direction == DirectionRight && m_state == 1);
    if (m_leftNormal.IsOk() && m_rightNormal.IsOk()) {
        const wxBitmap& normal = right ? m_rightNormal : m_leftNormal;
        const wxBitmap& hover = right ? m_rightHover : m_leftHover;
        m_button->SetBitmapLabel(normal);
        m_button->SetBitmapSelected(normal);
        m_button->SetBitmapFocus(normal);
        m_button->SetBitmapDisabled(normal);
        m_button->SetBitmapHover(hover);
    } else if (!right) {
        // The right-hand case keeps the arrow the last click chose.
        m_button->SetLabel("<");
    }
}

void DaxSplitterButton::OnBtnArrow(wxCommandEvent&) {
    m_state = m_state == 1 ? 2 : 1;
    // A picture button draws its label over the picture: text only without pictures.
    if (!(m_leftNormal.IsOk() && m_rightNormal.IsOk())) m_button->SetLabel(m_state == 1 ? "<" : ">");
    daxSplitterButtonEvent event(daxEVT_SPLITTERBTN_CHANGED, GetId());
    event.SetInverted(m_state == 2);
    SetBtn();
    // The event is copied into the queue, so the local object may go out of scope; handlers run
    // after this click has been dealt with.
    GetEventHandler()->AddPendingEvent(event);
}

void DaxSplitterButton::OnSize(wxSizeEvent& event) {
    // A size event can arrive while the panel is being created, before the button exists.
    if (!m_button) return;
    const wxSize button = m_button->GetSize();
    // A 10 by 100 panel with an 8 by 12 button puts it at (1, 44).
    m_button->Move((event.GetSize().x - button.x) / 2, (event.GetSize().y - button.y) / 2);
}
