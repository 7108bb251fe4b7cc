/*
 * Saves a check box's state to a record and restores it from there. Load and save share one entry
 * name, and do nothing when the window is not a check box.
 */
#include "wxCheckBoxUIHandler.h"

#include <wx/checkbox.h>

namespace {
// Saved records hold this name, so changing it would make earlier states unreadable.
const char* const kCheckEntry = "CHECK_SELECT_VALUE";
}  // namespace

wxCheckBoxUIHandler::wxCheckBoxUIHandler(wxCheckBox* control, const wxString& name) : wxUIHandlerBase(control, name) {}

void wxCheckBoxUIHandler::DoLoadUI(const wxUIRecord& record, wxWindow* window, const wxString&) {
    wxCheckBox* check = dynamic_cast<wxCheckBox*>(window);
    if (!check) return;
    // A record without the entry unchecks the box, whatever its state was before.
    check->SetValue(record.GetBool(kCheckEntry, false));
}

void wxCheckBoxUIHandler::DoSaveUI(wxUIRecord& record, wxWindow* window, const wxString&) {
    wxCheckBox* check = dynamic_cast<wxCheckBox*>(window);
    if (!check) return;
    record.SetBool(kCheckEntry, check->GetValue());
}

wxString wxCheckBoxUIHandler::DoGetHandlerType() { return "CHECKBOXCTRL"; }
