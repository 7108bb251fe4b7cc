#pragma once
// A check box's state, remembered across runs.
#include "wxUIHandlerBase.h"

class wxCheckBox;

/// A check box's state, kept in the group "CHECKBOXCTRL/<name>" under "CHECK_SELECT_VALUE".
class wxCheckBoxUIHandler : public wxUIHandlerBase {
public:
    wxCheckBoxUIHandler(wxCheckBox* control, const wxString& name);

protected:
    void DoLoadUI(const wxUIRecord& record, wxWindow* window, const wxString& name) override;
    void DoSaveUI(wxUIRecord& record, wxWindow* window, const wxString& name) override;
    wxString DoGetHandlerType() override;
};
