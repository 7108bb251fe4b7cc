#pragma once
// Hands new e-mails to the desktop's mail program.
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

/// Opens the desktop's mail composer.
class DaxEmailManager {
public:
    /// Opens a "mailto:" address with the receiver and subject; false when no
    /// mail program took it.
    static bool SendEmail(const wxString& receiver, const wxString& subject);
    /// Adds a receiver to an e-mail not yet opened (see EmailComposer::AddReceiver).
    static bool AddReceEmail(EmailComposer& composer, const wxString& address);
    /// The address SendEmail opens.
    static wxString MakeMailto(const wxString& receiver, const wxString& subject);
};
