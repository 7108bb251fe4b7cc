#pragma once
// A short question with two answers, asked modally.
#include <wx/dialog.h>

/// A modal question: the text and two buttons, OK (5100) first and Cancel
/// (5101, also the close box and Escape).
class DaxNormalPromptDlg : public wxDialog {
public:
    DaxNormalPromptDlg(wxWindow* parent, const wxString& title, const wxString& text, const wxString& okLabel,
                       const wxString& cancelLabel);

    /// Asks whether a partly received file is received again from the
    /// start: 5100 start again (the part is given up), 5101 continue it.
    static int GetFileTransferRecvPrompt();
    const wxString& GetText() const { return m_text; }

private:
    wxString m_text;
};
