#pragma once
// The window in which a new e-mail is addressed before the desktop's mail
// program takes it over.
#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/string.h>

class wxTextCtrl;

/// Receivers and subject of a new e-mail; "Write" opens the mail program
/// with them and closes the window. Owned by wx as a top-level window.
class DaxEmailFrame : public wxFrame {
public:
    DaxEmailFrame(const wxString& receiver, const wxString& subject);
    /// Notes a receiver chosen for this e-mail; the field shows it once
    /// TakeUpReceivers runs.
    void AddReceiver(const wxString& receiver);
    /// Puts the noted receivers into the receiver field, each once.
    void TakeUpReceivers();
    wxString GetReceivers() const;
    wxString GetSubject() const;

private:
    wxTextCtrl* m_receivers = nullptr;
    wxTextCtrl* m_subject = nullptr;
    wxArrayString m_chosen;
};
