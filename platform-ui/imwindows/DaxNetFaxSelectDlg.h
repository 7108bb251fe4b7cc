#pragma once
// Choosing a document and the fax numbers to send it to.
#include <wx/dialog.h>
#include <wx/string.h>

#include "FaxBeans.h"

class wxStaticText;
class wxTextCtrl;
class wxButton;

/// The fax selection of a user with a fax right: one dialog for the whole
/// process. "Send" hands the document and its receivers to the fax upload
/// (NetFaxTransferManager::SendFile) and closes; a missing document or a
/// number that is no fax number is said in the dialog and nothing is sent.
/// Without the send right the dialog says so and "Send" stays disabled.
class DaxNetFaxSelectDlg : public wxDialog {
public:
    /// The dialog, made on first use, shown in front.
    static DaxNetFaxSelectDlg* GetNetFaxSelect();
    static DaxNetFaxSelectDlg* Find();
    ~DaxNetFaxSelectDlg() override;

    void SetDocument(const wxString& path);
    void SetNumbers(const wxString& numbers);
    /// Checks the choice and starts the fax; the session id, or empty (the
    /// reason shown in the dialog) when nothing was sent.
    wxString SendFax();
    /// The text the dialog shows under the fields (a reason or nothing).
    wxString GetMessage() const;
    wxButton* GetSendButton() const { return m_send; }

    /// The receivers of a numbers text: numbers separated by ",", ";" or
    /// line breaks, each reduced to dial characters. False (and `bad` set to
    /// the first offending entry) when an entry is no fax number or none is given.
    static bool ParseNumbers(const wxString& text, wxRecipientBeanArray& out, wxString* bad);

private:
    DaxNetFaxSelectDlg();
    void UpdateRight();
    void OnBrowse(wxCommandEvent& event);
    void OnSend(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxTextCtrl* m_document = nullptr;  // children
    wxTextCtrl* m_numbers = nullptr;
    wxStaticText* m_message = nullptr;
    wxButton* m_send = nullptr;
};
