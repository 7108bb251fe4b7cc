/*
 * Declares a wxTextCtrl that can be built in one step by the full constructor, or in two by the
 * default constructor followed by Create.
 */
#pragma once
// A read-only, multi-line text control registered beside wxLinkText.
#include <wx/textctrl.h>

class wxTextLinkCtrl : public wxTextCtrl {
public:
    // Makes no window yet; Create must follow before the control is used. Run-time class creation
    // and the XRC handler rely on this form.
    wxTextLinkCtrl() = default;
    wxTextLinkCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                   const wxValidator& validator = wxDefaultValidator,
                   const wxString& name = wxASCII_STR(wxTextCtrlNameStr));

    /// Always read-only and multi-line.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = wxASCII_STR(wxTextCtrlNameStr));

protected:
    // Receives the mouse events of this control through the event table.
    void OnMouseEvent(wxMouseEvent& event);

private:
    wxDECLARE_DYNAMIC_CLASS(wxTextLinkCtrl);
    wxDECLARE_EVENT_TABLE();
};
