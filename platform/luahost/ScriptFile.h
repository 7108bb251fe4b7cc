#pragma once
// Reading a script file only when the installer put it there: scripts run
// inside the client, so a file anyone else could have written is refused.
#include <string>

#include <wx/string.h>

namespace luahost {

enum class ScriptFileState {
    Read,       ///< the text was read
    Missing,    ///< no such file
    Untrusted,  ///< refused: see the reason
    Unreadable  ///< there, trusted, but reading failed
};

/// Reads the script at `path`, which lies under `root`. The file must be a
/// regular file (not a link), and it and every folder from its own up to
/// `root` must be owned by root or by this user and be writable by neither
/// group nor others. `*reason` says why a file was refused or unreadable.
ScriptFileState ReadTrustedScript(const wxString& path, const wxString& root, std::string* text, wxString* reason);

}  // namespace luahost
