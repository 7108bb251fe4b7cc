/*
 * Asks whether a file is to be opened or saved, and returns the answer as a code.
 * QShowFileDialogTip runs the dialog modally; OnOK records the selected radio button as the choice
 * and ends with wxID_OK, the one result for which that choice is read. CreateGUIControls lays the
 * window out at fixed pixels, then FitToFont shifts the lower part when the warning needs more
 * room.
 */
#include "FileOpenWarningDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

FileOpenWarningDialog::FileOpenWarningDialog(wxWindow* parent, const wxString& fileName, const wxString& title,
                                             const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, wxID_ANY, title, pos, size, style), m_fileName(fileName) {
    CreateGUIControls();
    Bind(wxEVT_BUTTON, &FileOpenWarningDialog::OnOK, this, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, &FileOpenWarningDialog::OnClose, this);
}

void FileOpenWarningDialog::CreateGUIControls() {
    // These values replace the constructor's position and size, and Centre then replaces the
    // position again.
    SetSize(8, 8, 380, 250);
    Centre(wxBOTH);
    m_cancelBtn = new wxButton(this, wxID_CLOSE, _("Cancel"), wxPoint(287, 178), wxSize(75, 25), 0,
                               wxDefaultValidator, "m_cancelbtn");
    // As the affirmative id, wxID_CLOSE makes the toolkit's own button handler end the modal run
    // when Cancel is pressed. The result is then not wxID_OK, so QShowFileDialogTip reports
    // kCancelled.
    SetAffirmativeId(wxID_CLOSE);
    m_okBtn = new wxButton(this, wxID_OK, _("OK"), wxPoint(202, 177), wxSize(75, 25), 0, wxDefaultValidator,
                           "m_okbtn");
    // wxRB_GROUP starts the group and the next radio button joins it, so the creation order
    // matters; saving is preselected.
    m_saveRadio = new wxRadioButton(this, ID_SAVE, _("save to disk"), wxPoint(52, 137), wxSize(113, 17), wxRB_GROUP,
                                    wxDefaultValidator, "WxRadioButton1");
    m_saveRadio->SetValue(true);
    m_openRadio = new wxRadioButton(this, ID_OPEN, _("open"), wxPoint(52, 121), wxSize(113, 17), 0,
                                    wxDefaultValidator, "ID_OPEN");
    m_openRadio->SetValue(false);
    m_question = new wxStaticText(this, ID_QUESTION, _("How to deal with this file?"), wxPoint(51, 101),
                                  wxDefaultSize, 0, "WxStaticText4");
    m_warning = new wxStaticText(this, ID_WARNING,
                                 _("warning:Web page,executable file or other attachments\n may contain harmful "
                                   "virus or script,please ensure the file is reliable"),
                                 wxPoint(52, 68), wxDefaultSize, 0, "WxStaticText3");
    m_line = new wxStaticLine(this, ID_LINE, wxPoint(52, 53), wxSize(313, -1), wxLI_HORIZONTAL);
    // The name as it is, untranslated, on one line cut by the dialog's edge.
    m_fileNameText = new wxStaticText(this, ID_FILENAME, m_fileName, wxPoint(52, 25), wxDefaultSize,
                                      wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END, "m_filename");
    m_fileNameText->SetSize(wxSize(313, -1));
    m_opening = new wxStaticText(this, ID_OPENING, _("Opening:"), wxPoint(52, 9), wxDefaultSize, 0,
                                 "WxStaticText1");
    wxBitmap picture;
    // The picture is the main window's icon; without an application, a top-level window or a valid
    // icon the bitmap stays empty.
    auto* top = wxTheApp ? dynamic_cast<wxTopLevelWindow*>(wxTheApp->GetTopWindow()) : nullptr;
    if (top && top->GetIcon().IsOk()) picture.CopyFromIcon(top->GetIcon());
    m_icon = new wxStaticBitmap(this, ID_ICON, picture, wxPoint(5, 9), wxSize(32, 32));
    m_icon->Enable(false);
    FitToFont();
}

void FileOpenWarningDialog::FitToFont() {
    // The pixel places suit narrow dialog fonts; with a wider one the warning
    // wraps within the line's width, and what lies below moves down with it.
    const int width = GetClientSize().x - m_warning->GetPosition().x - 8;
    // With a client area 380 wide the warning, placed at x 52, has 380 - 52 - 8 = 320 pixels; if
    // it fits, the layout stays.
    if (m_warning->GetBestSize().x <= width) return;
    m_warning->Wrap(width);
    m_warning->SetSize(m_warning->GetBestSize());
    // GetBottom is the last row inside the rectangle. A warning at y 68 wrapped to 50 high ends at
    // 117, and 117 + 6 - 101 moves the rest down by 22.
    const int overflow = m_warning->GetRect().GetBottom() + 6 - m_question->GetPosition().y;
    if (overflow <= 0) return;
    for (wxWindow* below : {static_cast<wxWindow*>(m_question), static_cast<wxWindow*>(m_openRadio),
                            static_cast<wxWindow*>(m_saveRadio), static_cast<wxWindow*>(m_okBtn),
                            static_cast<wxWindow*>(m_cancelBtn)})
        below->Move(below->GetPosition() + wxPoint(0, overflow));
    // Growing by the same amount keeps the buttons' distance from the lower edge.
    SetClientSize(GetClientSize() + wxSize(0, overflow));
}

void FileOpenWarningDialog::OnOK(wxCommandEvent&) {
    if (m_openRadio->GetValue())
        m_choice = kOpen;
    else if (m_saveRadio->GetValue())
        m_choice = kSave;
    else
        m_choice = kCancelled;
    EndModal(wxID_OK);
}

void FileOpenWarningDialog::OnClose(wxCloseEvent&) {
    // The caller may hold the dialog on its stack: end the modal run, never destroy.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

int QShowFileDialogTip(wxWindow* parent, const wxString& fileName) {
    // With wxDIALOG_NO_PARENT a null `parent` stays null instead of being replaced by the
    // application's main window.
    FileOpenWarningDialog dialog(parent, fileName, _("open file"), wxDefaultPosition, wxDefaultSize,
                                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxDIALOG_NO_PARENT);
    return dialog.ShowModal() == wxID_OK ? dialog.GetChoice() : FileOpenWarningDialog::kCancelled;
}
