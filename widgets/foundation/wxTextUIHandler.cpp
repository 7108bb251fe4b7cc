#include "wxTextUIHandler.h"

#include <wx/textctrl.h>

namespace {
const char* const kTextEntry = "TEXT_VALUE";

/// The text box behind `window`; null for anything else.
wxTextCtrl* TextOf(wxWindow* window) { return dynamic_cast<wxTextCtrl*>(window); }

/// A password field's value is never written to the file.
bool IsPassword(const wxTextCtrl* text) { return text->HasFlag(wxTE_PASSWORD); }
}  // namespace

wxTextUIHandler::wxTextUIHandler(wxTextCtrl* control, const wxString& name) : wxUIHandlerBase(control, name) {}

void wxTextUIHandler::DoLoadUI(const wxUIRecord& record, wxWindow* window, const wxString&) {
    wxTextCtrl* text = TextOf(window);
    if (!text) return;
    wxString value = IsPassword(text) ? wxString() : record.GetString(kTextEntry, wxEmptyString);
    value.Replace("\\40", "@");  // accounts are stored with "@" escaped
    text->ChangeValue(value);
}

void wxTextUIHandler::DoSaveUI(wxUIRecord& record, wxWindow* window, const wxString&) {
    wxTextCtrl* text = TextOf(window);
    if (!text || IsPassword(text)) return;
    record.SetString(kTextEntry, text->GetValue());
}

wxString wxTextUIHandler::DoGetHandlerType() { return "TEXTCTRL"; }
