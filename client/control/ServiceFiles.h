#pragma once
// The files through which the session bus finds and starts the client: the
// activation file and the interface description.
#include <wx/string.h>

namespace talvix::automation {

/// `$XDG_DATA_HOME` (or ~/.local/share) + "/dbus-1".
wxString DBusDataFolder();
wxString ServiceFilePath();
wxString InterfaceFilePath();

/// `path` quoted for the Exec line of an activation file (shell rules:
/// single quotes, each "'" written "'\''").
wxString QuoteForExec(const wxString& path);

/// Writes both files naming `program`; false with `error` set on failure
/// (also for a path the file cannot carry, such as one with a line break).
bool WriteServiceFiles(const wxString& program, wxString* error);

/// Removes both files; a missing file is not an error.
bool RemoveServiceFiles(wxString* error);

/// This program's own file, resolved.
wxString OwnProgramPath();

}  // namespace talvix::automation
