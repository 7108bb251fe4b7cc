/*
 * Creates a text control whose style is forced to read-only and multi-line, and passes its mouse
 * events on.
 */
#include "wxTextLinkCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxTextLinkCtrl, wxTextCtrl);

wxBEGIN_EVENT_TABLE(wxTextLinkCtrl, wxTextCtrl)
    EVT_MOUSE_EVENTS(wxTextLinkCtrl::OnMouseEvent)
wxEND_EVENT_TABLE()

wxTextLinkCtrl::wxTextLinkCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                               const wxSize& size, long style, const wxValidator& validator, const wxString& name) {
    Create(parent, id, value, pos, size, style, validator, name);
}

bool wxTextLinkCtrl::Create(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                            const wxSize& size, long style, const wxValidator& validator, const wxString& name) {
    // The two flags are added to the caller's style, so leaving them out has no effect.
    return wxTextCtrl::Create(parent, id, value, pos, size, style | wxTE_READONLY | wxTE_MULTILINE, validator,
                              name);
}

void wxTextLinkCtrl::OnMouseEvent(wxMouseEvent& event) {
    // Without Skip the native control would lose the mouse input it needs for selecting and
    // scrolling.
    event.Skip();
}
