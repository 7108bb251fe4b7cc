#pragma once
// Sending a file handed over from outside the client (the file managers'
// "Send to Talvix"): the user picks the contacts, each gets the file.
#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

class SendExtFileCenter {
public:
    /// Shows the contact picker over `parent` with `path` on it and offers
    /// the file to every user picked. The users picked (none when cancelled).
    static wxArrayString SendExtFile(wxWindow* parent, const wxString& path);
};
