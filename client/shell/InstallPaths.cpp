/*
 * Builds paths below the install folder and tests paths and folders by what is on disk at the time
 * of the call. The tests answer false when nothing can be resolved or read.
 */
#include "InstallPaths.h"

#include <climits>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "FoundationFiles.h"

namespace talvix::shell {
namespace {
std::string RealPath(const wxString& path) {
    char buffer[PATH_MAX];
    const wxString copy = path;
    if (!::realpath(copy.utf8_str(), buffer)) return std::string();
    return buffer;
}
}  // namespace

wxString InstallFolder() {
    return daxfoundation::GetInstallFolder();
}

wxString InstallPath(const wxString& sub) {
    return InstallFolder() + "/" + sub;
}

bool IsUnderInstallFolder(const wxString& path) {
    const wxFileName name(path);
    if (!name.IsAbsolute()) return false;
    const std::string root = RealPath(InstallFolder());
    // The file itself resolved: a link inside the folder may point elsewhere.
    const std::string file = RealPath(path);
    std::string folder;
    if (!file.empty()) {
        // "/opt/app/x.so" gives "/opt/app"; a file directly under the root has its slash at 0 and
        // needs "/" instead of an empty folder.
        const size_t slash = file.rfind('/');
        folder = slash == 0 ? std::string("/") : file.substr(0, slash);
    } else {
        folder = RealPath(name.GetPath());
    }
    if (root.empty() || folder.empty()) return false;
    // The slash is part of the comparison, so with the root "/opt/app" the folder "/opt/app/lib"
    // passes and "/opt/app2" does not.
    return folder == root || folder.compare(0, root.size() + 1, root + "/") == 0;
}

bool IsPrivateFolder(const wxString& folder) {
    const wxString copy = folder;
    struct stat st{};
    // stat follows links, so owner and mode are those of the folder a link leads to.
    if (::stat(copy.utf8_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace talvix::shell
