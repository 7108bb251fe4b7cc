#pragma once
// Hands new e-mails to the desktop's mail program.
#include <wx/string.h>

/// Opens the desktop's mail composer.
class DaxEmailManager {
public:
    /// Opens a "mailto:" address with the receiver and subject; false when no
    /// mail program took it.
    static bool SendEmail(const wxString& receiver, const wxString& subject);
    /// The address SendEmail opens.
    static wxString MakeMailto(const wxString& receiver, const wxString& subject);
};
