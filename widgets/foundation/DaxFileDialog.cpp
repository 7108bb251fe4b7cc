/*
 * Wraps the toolkit's file dialog so that each key has its own remembered folder. The folders are
 * kept in one ini object, opened at first use and shared by all dialogs. A wx module closes it at
 * shutdown.
 */
#include "DaxFileDialog.h"

#include <wx/log.h>
#include <wx/module.h>

#include "FoundationFiles.h"
#include "wxIniFileEx.h"

std::unique_ptr<wxIniFileEx> DaxFileDialog::config;

namespace {
const char* const kGroup = "FILEPATH";
}  // namespace

DaxFileDialog::DaxFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                             const wxString& defaultFile, const wxString& wildCard, long style, const wxPoint& pos,
                             const wxSize& size, const wxString& name)
    : wxFileDialog(parent, message, defaultDir, defaultFile, wildCard, style, pos, size, name) {}

int DaxFileDialog::ShowModal(const wxString& key) {
    const wxString remembered = GetDefaultPath(key);
    // An empty entry leaves the directory given to the constructor.
    if (!remembered.empty()) SetDirectory(remembered);
    const int result = wxFileDialog::ShowModal();
    // Runs after a cancel too, and a failure to store the folder does not alter the result.
    SetDefaultPath(key, GetDirectory());
    return result;
}

wxString DaxFileDialog::GetDefaultPath(const wxString& key) {
    // Folders come back exactly as stored: no environment-variable expansion.
    return GetConfigObj()->GetString(kGroup, key, wxEmptyString);
}

bool DaxFileDialog::SetDefaultPath(const wxString& key, const wxString& folder) {
    wxIniFileEx* ini = GetConfigObj();
    // SaveFile is tried only once the value is set, and each change is written at once, not at
    // exit.
    if (!ini->SetString(kGroup, key, folder) || !ini->SaveFile()) {
        wxLogWarning("cannot remember the folder of %s in %s", key, ini->GetPath());
        return false;
    }
    return true;
}

wxIniFileEx* DaxFileDialog::GetConfigObj() {
    if (!config) config = std::make_unique<wxIniFileEx>(daxfoundation::GetUserCopy("config", "fileSelect.ini"));
    return config.get();
}

/// Closes "fileSelect.ini" while wx is still up, not from a static destructor.
class DaxFileDialogModule : public wxModule {
public:
    // Returning false would make wx's start-up fail.
    bool OnInit() override { return true; }
    void OnExit() override { DaxFileDialog::config.reset(); }

private:
    wxDECLARE_DYNAMIC_CLASS(DaxFileDialogModule);
};

// The class information registered here is how wx finds the module and creates it at start-up.
wxIMPLEMENT_DYNAMIC_CLASS(DaxFileDialogModule, wxModule);
