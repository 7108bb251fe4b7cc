#pragma once
// Starting the client with the user's desktop session: an XDG autostart entry.
#include <string>

#include <wx/string.h>

/// Writes (`run`) or removes the autostart entry that starts the running
/// client program when the user's desktop session begins. True when the entry
/// is as asked afterwards (removing a missing entry succeeds); false, with
/// the reason logged, when it could not be written or removed.
bool SetAutoRun(bool run);

namespace chatkernel {

/// The autostart entry's file: $XDG_CONFIG_HOME/autostart/talvix.desktop
/// (XDG_CONFIG_HOME defaults to ~/.config).
wxString AutoRunEntryPath();

/// The absolute path of the running program (the installed `talvix`).
std::string RunningProgramPath();

/// The text of a desktop entry that runs `program` with no arguments. The
/// path is quoted as the desktop-entry format asks, so the session starts
/// exactly that file and no shell reads it.
std::string AutoRunEntryText(const std::string& program);

}  // namespace chatkernel
