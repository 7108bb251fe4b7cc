#pragma once
// New e-mails: addressed in a window of ours, written in the desktop's mail program.
#include <wx/string.h>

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
    /// The address OpenMailProgram opens.
    static wxString MakeMailto(const wxString& receiver, const wxString& subject);
};
