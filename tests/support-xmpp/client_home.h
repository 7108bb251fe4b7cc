#pragma once
// The settings and the private folder of a client signed in to a
// ProsodyServer of the tests: in the test's own process (PrepareSignIn) or
// in a process of its own that inherits the folder through the environment.
#include <cstdlib>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "ChatConfig.h"
#include "prosody_server.h"

namespace talvix::test {

/// Writes the settings that reach `server`: server 1 at 127.0.0.1 on its
/// port, its domain and its test CA.
inline void PointSettingsAt(const ProsodyServer& server) {
    SetConfig_SelectServer(1);
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort(wxString::Format("%d", server.Port()));
    SetConfig_XmppDomain(wxString::FromUTF8(server.Domain().c_str()));
    SetConfig_CAFile(wxString::FromUTF8(server.CaFile().c_str()));
}

/// Makes a new private folder named after `prefix` (its path in `home`, set
/// even when it cannot be made) and names it the home and runtime folder of
/// the processes started from now on, with no keyring; then writes the
/// settings that reach `server` there. False when the folder cannot be made.
inline bool MakeClientHome(const char* prefix, const ProsodyServer& server, std::string* home) {
    *home = wxFileName::CreateTempFileName(prefix).ToStdString();
    wxRemoveFile(*home);
    if (!wxFileName::Mkdir(*home, 0700, wxPATH_MKDIR_FULL)) return false;
    setenv("TALVIX_HOME", home->c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home->c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);
    PointSettingsAt(server);
    return true;
}

}  // namespace talvix::test
