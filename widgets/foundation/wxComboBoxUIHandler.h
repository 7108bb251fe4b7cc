#pragma once
// A combo box's selected index, remembered across runs.
#include "wxUIHandlerBase.h"

class wxComboBox;

/// A combo box's selected index, kept in the group "COMBOBOXCTRL/<name>" under "COMBO_SELECT_INDEX".
class wxComboBoxUIHandler : public wxUIHandlerBase {
public:
    wxComboBoxUIHandler(wxComboBox* control, const wxString& name);

protected:
    void DoLoadUI(const wxUIRecord& record, wxWindow* window, const wxString& name) override;
    void DoSaveUI(wxUIRecord& record, wxWindow* window, const wxString& name) override;
    wxString DoGetHandlerType() override;
};
