#pragma once
// A text box's text, remembered across runs.
#include "wxUIHandlerBase.h"

class wxTextCtrl;

/// A text box's text, kept in the group "TEXTCTRL/<name>" under "TEXT_VALUE".
class wxTextUIHandler : public wxUIHandlerBase {
public:
    wxTextUIHandler(wxTextCtrl* control, const wxString& name);

protected:
    void DoLoadUI(const wxUIRecord& record, wxWindow* window, const wxString& name) override;
    void DoSaveUI(wxUIRecord& record, wxWindow* window, const wxString& name) override;
    wxString DoGetHandlerType() override;
};
