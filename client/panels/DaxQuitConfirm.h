#pragma once
// The close confirmation of the main window.
#include <wx/dialog.h>

class QBitmapButton;
class wxCheckBox;
class wxPaintEvent;
class wxRadioButton;

/// Asks whether closing the main window hides it or quits the client.
class DaxQuitConfirm : public wxDialog {
public:
    enum { ID_OK = 5100, ID_CANCEL = 5101, ID_MINIMIZE = 1001, ID_QUIT = 1002, ID_DONT_ASK = 1003 };

    /// The remembered answer (1 or 2) without asking, else the dialog's:
    /// 1 minimise to the tray, 2 quit, 0 when the dialog was left without OK.
    static int AskQuitChoice();

    DaxQuitConfirm();
    ~DaxQuitConfirm() override;

    int GetChoice() const { return m_choice; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnOK(wxCommandEvent& event);

    int m_choice = 0;
    QBitmapButton* m_ok = nullptr;
    QBitmapButton* m_cancel = nullptr;
    wxRadioButton* m_minimize = nullptr;
    wxRadioButton* m_quit = nullptr;
    wxCheckBox* m_dontAsk = nullptr;
};
