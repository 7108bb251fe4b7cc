#pragma once
// Where the client's data lies: beside the executable when run from the
// build tree, else <prefix>/share/talvix.
#include <wx/string.h>

namespace talvix::host {

/// The data folder for the executable at `exePath`; empty when neither place holds the skins.
wxString FindInstallFolder(const wxString& exePath);

/// The running executable's path.
wxString ExecutablePath();

}  // namespace talvix::host
