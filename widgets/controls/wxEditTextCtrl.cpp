/*
 * Runs one in-place edit and makes sure it ends once. Enter and loss of focus accept the text,
 * while Escape and Cancel restore the start value. Each way out checks and sets m_finished, writes
 * the outcome through the caller's two pointers and hides the box. The owner is told only when an
 * accepted text differs from the start value.
 */
#include "wxEditTextCtrl.h"

#include "wxTreeListMainWindow.h"

namespace dax {

wxBEGIN_EVENT_TABLE(wxEditTextCtrl, wxTextCtrl)
    EVT_CHAR(wxEditTextCtrl::OnChar)
    EVT_KEY_UP(wxEditTextCtrl::OnKeyUp)
    EVT_KILL_FOCUS(wxEditTextCtrl::OnKillFocus)
wxEND_EVENT_TABLE()

wxEditTextCtrl::wxEditTextCtrl(wxWindow* parent, wxWindowID id, wxTreeListMainWindow* owner,
                               bool* accept, wxString* result, const wxString& value,
                               const wxPoint& pos, const wxSize& size, long style,
                               const wxValidator& validator, const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style | wxSIMPLE_BORDER, validator, name),
      m_accept(accept), m_res(result), m_owner(owner), m_startValue(value) {
    if (m_accept) *m_accept = false;
    if (m_res) m_res->clear();
}

// Arms the box for another edit by clearing m_finished. The pointers are kept and written when the
// edit ends, so their targets must live until then.
void wxEditTextCtrl::SetAcceptString(bool* accept, wxString* result) {
    m_accept = accept;
    m_res = result;
    if (m_accept) *m_accept = false;
    if (m_res) m_res->clear();
    m_finished = false;
}

// Marks the edit over before hiding: hiding moves the focus, and the focus
// loss must not end the same edit a second time.
void wxEditTextCtrl::Finish() {
    m_finished = true;
    Hide();
    if (m_owner) m_owner->SetFocus();
}

void wxEditTextCtrl::OnChar(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        if (m_finished) return;
        // Set before the owner is called, so a focus loss during OnRenameAccept cannot end the
        // edit again.
        m_finished = true;
        if (m_accept) *m_accept = true;
        const wxString value = GetValue();
        // Stored before OnRenameAccept, so the new text is already in place when the owner is
        // told.
        if (m_res) *m_res = value;
        if (value != m_startValue && m_owner) m_owner->OnRenameAccept();
        Finish();
        return;
    }
    if (event.GetKeyCode() == WXK_ESCAPE) {
        if (m_finished) return;
        if (m_accept) *m_accept = false;
        if (m_res) *m_res = m_startValue;
        Finish();
        return;
    }
    // Other keys go on to the text control, which would not receive the typed characters
    // otherwise.
    event.Skip();
}

void wxEditTextCtrl::OnKeyUp(wxKeyEvent& event) { event.Skip(); }

void wxEditTextCtrl::OnKillFocus(wxFocusEvent& event) {
    if (m_finished) {
        event.Skip();
        return;
    }
    EndEditLabel();
    event.Skip();
}

void wxEditTextCtrl::EndEditLabel() {
    if (m_finished) return;  // the edit was already ended once
    m_finished = true;
    // Unlike Finish, this leaves the focus alone: on a focus loss it is already moving to another
    // window.
    Hide();
    if (m_accept) *m_accept = true;
    if (m_res) {
        *m_res = GetValue();
        if (*m_res != m_startValue && m_owner) m_owner->OnRenameAccept();
    }
}

void wxEditTextCtrl::Cancel() {
    if (m_finished) return;
    m_finished = true;
    if (m_accept) *m_accept = false;
    if (m_res) *m_res = m_startValue;
    Hide();
}

}  // namespace dax
