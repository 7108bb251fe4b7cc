#pragma once
// The About dialog.
#include <wx/dialog.h>

/// The About dialog, run modally by the caller. Its skinned content (version,
/// copyright, links) joins with the secondary windows; until then it shows
/// the program's name and version.
class DaxAboutDlg : public wxDialog {
public:
    DaxAboutDlg(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
};
