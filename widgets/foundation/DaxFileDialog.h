#pragma once
// The toolkit's file dialog with a memory of the last folder per key.
#include <memory>

#include <wx/filedlg.h>

#include "wxIniFileEx.h"

/// Starts in the folder last used under a key and stores the folder it
/// ended in under that key again ("FILEPATH" group of "fileSelect.ini").
class DaxFileDialog : public wxFileDialog {
public:
    DaxFileDialog(wxWindow* parent, const wxString& message = wxFileSelectorPromptStr,
                  const wxString& defaultDir = wxEmptyString, const wxString& defaultFile = wxEmptyString,
                  const wxString& wildCard = wxFileSelectorDefaultWildcardStr, long style = wxFD_DEFAULT_STYLE,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  const wxString& name = wxFileDialogNameStr);

    using wxFileDialog::ShowModal;  // remembers nothing
    /// Shows the dialog in the folder remembered under `key`, then remembers
    /// the folder it ended in, whatever the result.
    virtual int ShowModal(const wxString& key);

    static wxString GetDefaultPath(const wxString& key);
    /// Stores `folder` under `key` and writes the file; false when it could not be written.
    static bool SetDefaultPath(const wxString& key, const wxString& folder);

    /// The open "fileSelect.ini", or null before the first use.
    static std::unique_ptr<wxIniFileEx> config;

private:
    static wxIniFileEx* GetConfigObj();
};
