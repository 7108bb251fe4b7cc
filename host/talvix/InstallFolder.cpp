/*
 * Finds the data folder by the "skins" folder in it; the first match wins. For /opt/t/bin/talvix
 * it tries /opt/t/bin, then /opt/t/share/talvix.
 */
#include "InstallFolder.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace talvix::host {

wxString FindInstallFolder(const wxString& exePath) {
    const wxFileName exe(exePath);
    wxFileName beside = wxFileName::DirName(exe.GetPath());
    if (wxFileName::DirExists(wxFileName(beside.GetPath(), "skins").GetFullPath())) return beside.GetPath();
    wxFileName shared = wxFileName::DirName(exe.GetPath());
    shared.RemoveLastDir();
    shared.AppendDir("share");
    shared.AppendDir("talvix");
    if (wxFileName::DirExists(wxFileName(shared.GetPath(), "skins").GetFullPath())) return shared.GetPath();
    return wxString();
}

wxString ExecutablePath() {
    return wxStandardPaths::Get().GetExecutablePath();
}

}  // namespace talvix::host
