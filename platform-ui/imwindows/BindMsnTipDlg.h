#pragma once
// Asks the user to bind another messenger's account.
#include <wx/dialog.h>

/// A modal tip: no account of another messenger is bound yet.
class BindMsnTipDlg : public wxDialog {
public:
    BindMsnTipDlg(wxWindow* parent, int id, const wxString& title, const wxPoint& pos);
};
