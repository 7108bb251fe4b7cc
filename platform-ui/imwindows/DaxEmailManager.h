#pragma once
// New e-mails: addressed in a window of ours or by the caller, written in the
// desktop's mail program.
#include <wx/arrstr.h>
#include <wx/string.h>

/// A new e-mail, addressed before the desktop's mail composer opens it (a
/// composer the mail program shows cannot be addressed any more).
class EmailComposer {
public:
    EmailComposer(const wxString& receiver, const wxString& subject);
    /// Adds a receiver; false (nothing added) for an empty text or one that
    /// is no plain e-mail address.
    bool AddReceiver(const wxString& address);
    const wxArrayString& GetReceivers() const { return m_receivers; }
    /// The "mailto:" address of the e-mail as it stands.
    wxString MakeMailto() const;
    /// Opens the desktop's mail composer; false when no mail program took it.
    bool Open() const;

private:
    wxArrayString m_receivers;
    wxString m_subject;
};

class DaxEmailFrame;

class DaxEmailManager {
public:
    /// Opens the window of a new e-mail with the receiver and subject; its window.
    static DaxEmailFrame* SendEmail(const wxString& receiver, const wxString& subject);
    /// Notes one receiver for the e-mail of `frame` (nothing for null).
    static void AddReceUser(DaxEmailFrame* frame, const wxString& jid);
    /// The window of `frame` takes up the receivers noted for it.
    static void GetSelectRecever(DaxEmailFrame* frame);
    /// Opens a "mailto:" address with the receiver and subject; false when no
    /// mail program took it.
    static bool OpenMailProgram(const wxString& receiver, const wxString& subject);
    /// Adds a receiver to an e-mail not yet opened (see EmailComposer::AddReceiver).
    static bool AddReceEmail(EmailComposer& composer, const wxString& address);
    /// The address OpenMailProgram opens.
    static wxString MakeMailto(const wxString& receiver, const wxString& subject);
};
