#pragma once
// Asks the user whether to open a received file or save it to disk.
#include <wx/dialog.h>

class wxButton;
class wxRadioButton;
class wxStaticBitmap;
class wxStaticLine;
class wxStaticText;

class FileOpenWarningDialog : public wxDialog {
public:
    /// The user's choice.
    enum { kCancelled = 0, kOpen = 1, kSave = 2 };
    enum {
        ID_ICON = 1001, ID_OPENING = 1002, ID_FILENAME = 1003, ID_LINE = 1004, ID_WARNING = 1005,
        ID_QUESTION = 1006, ID_OPEN = 1008, ID_SAVE = 1009
    };

    FileOpenWarningDialog(wxWindow* parent, const wxString& fileName, const wxString& title,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = wxDEFAULT_DIALOG_STYLE);

    int GetChoice() const { return m_choice; }

private:
    void CreateGUIControls();
    void FitToFont();
    void OnOK(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxButton* m_cancelBtn = nullptr;
    wxButton* m_okBtn = nullptr;
    wxRadioButton* m_saveRadio = nullptr;
    wxRadioButton* m_openRadio = nullptr;
    wxStaticText* m_question = nullptr;
    wxStaticText* m_warning = nullptr;
    wxStaticLine* m_line = nullptr;
    wxStaticText* m_fileNameText = nullptr;
    wxStaticText* m_opening = nullptr;
    wxStaticBitmap* m_icon = nullptr;
    wxString m_fileName;
    int m_choice = kCancelled;
};

/// Shows the warning modally for `fileName`; 1 open, 2 save to disk, 0 cancelled.
int QShowFileDialogTip(wxWindow* parent, const wxString& fileName);
