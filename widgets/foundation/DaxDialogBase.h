/*
 * Offers one-step construction, or default construction followed by Create, with the colouring
 * done inside Create.
 */
#pragma once
// A dialog painted with the skin's window background when it is created.
#include <wx/dialog.h>

class DaxDialogBase : public wxDialog {
public:
    // Makes no window yet; Create must follow before the dialog is used.
    DaxDialogBase() = default;
    DaxDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE,
                 const wxString& name = wxASCII_STR(wxDialogNameStr));
    ~DaxDialogBase() override = default;

    // The full constructor calls this version by name, so an override in a derived class does not
    // run during construction.
    virtual bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE,
                        const wxString& name = wxASCII_STR(wxDialogNameStr));
};
