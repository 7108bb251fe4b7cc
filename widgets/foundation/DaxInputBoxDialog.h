#pragma once
// A skinned modal one-line input box.
#include <wx/dialog.h>

class QBitmapButton;
class wxStaticText;
class wxTextCtrl;

/// Asks for one line of text, optionally limited in length; used through GetInput.
class DaxInputBoxDialog : public wxDialog {
public:
    /// Shows the box; returns the entered text with `ok` 1, or "" with `ok` 0
    /// when it was cancelled or closed. A limit of -1 means no limit.
    static wxString GetInput(const wxString& title, const wxString& prompt, const wxString& value, long& ok,
                             int limit = -1);

    /// The prompt as shown: with a limit, the translated "(less than %d characters)" follows directly.
    static wxString MakePrompt(const wxString& prompt, int limit);

protected:
    DaxInputBoxDialog(const wxString& title, const wxString& prompt, const wxString& value, int limit);
    ~DaxInputBoxDialog() override;

    void OnOK(wxCommandEvent& event);

private:
    wxStaticText* m_prompt = nullptr;
    wxTextCtrl* m_text = nullptr;
    QBitmapButton* m_ok = nullptr;
    QBitmapButton* m_cancel = nullptr;
    wxString m_result;
};
