#include "wxComboBoxUIHandler.h"

#include <wx/combobox.h>

namespace {
const char* const kComboEntry = "COMBO_SELECT_INDEX";
}  // namespace

wxComboBoxUIHandler::wxComboBoxUIHandler(wxComboBox* control, const wxString& name) : wxUIHandlerBase(control, name) {}

void wxComboBoxUIHandler::DoLoadUI(const wxUIRecord& record, wxWindow* window, const wxString&) {
    wxComboBox* combo = dynamic_cast<wxComboBox*>(window);
    if (!combo) return;
    const int index = record.GetInt(kComboEntry, 0);
    // An index the box does not have selects nothing, as the native control
    // does; the toolkit would assert on it.
    const bool valid = index >= 0 && static_cast<unsigned>(index) < combo->GetCount();
    combo->SetSelection(valid ? index : wxNOT_FOUND);
}

void wxComboBoxUIHandler::DoSaveUI(wxUIRecord& record, wxWindow* window, const wxString&) {
    wxComboBox* combo = dynamic_cast<wxComboBox*>(window);
    if (!combo) return;
    record.SetInt(kComboEntry, combo->GetSelection());
}

wxString wxComboBoxUIHandler::DoGetHandlerType() { return "COMBOBOXCTRL"; }
