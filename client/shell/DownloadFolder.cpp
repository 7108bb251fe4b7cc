/*
 * Resolves the setting to an absolute path and creates the directory on demand; an empty result
 * covers both an empty setting and a failed creation.
 */
#include "DownloadFolder.h"

#include <wx/filename.h>
#include <wx/log.h>

namespace talvix::shell {

wxString PrepareDownloadFolder(const wxString& setting, const wxString& appFolder) {
    if (setting.empty()) return wxString();
    // DirName, so that the last component counts as a folder, not as a file name.
    wxFileName folder = wxFileName::DirName(setting);
    if (!folder.IsAbsolute()) folder.MakeAbsolute(appFolder);
    folder.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    const wxString path = folder.GetPath();
    if (wxFileName::DirExists(path)) return path;
    wxLogNull quiet;  // the caller reports the failure
    return wxFileName::Mkdir(path, 0700, wxPATH_MKDIR_FULL) ? path : wxString();
}

}  // namespace talvix::shell
