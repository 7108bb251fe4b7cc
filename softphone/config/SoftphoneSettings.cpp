/*
 * Keeps one settings folder for the whole process and derives from it the file path that
 * OpenConfig hands to each ProfileConfig. A later SetConfigDirectory call therefore affects only
 * objects opened after it; those already made keep their path. Install-relative paths go through
 * ResolveInstallPath, which does not look at the settings folder.
 */
#include "SoftphoneSettings.h"

#include <cstdio>
#include <mutex>

#include "AppFolder.h"

namespace {

/// The settings folder of this process, as the commands left it.
struct ConfigFolder {
    std::mutex lock;
    std::string folder;  // empty until set or first computed
};

ConfigFolder& Folder() {
    static ConfigFolder folder;
    return folder;
}

}  // namespace

void SetConfigDirectory(const std::string& folder) {
    std::string path = talvix::SlashSeparators(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    ConfigFolder& state = Folder();
    std::lock_guard<std::mutex> guard(state.lock);
    state.folder = path;
}

std::string GetConfigDirectory() {
    ConfigFolder& state = Folder();
    std::lock_guard<std::mutex> guard(state.lock);
    // Testing and filling under one lock keeps two first callers from both computing the default.
    // A failed creation is only logged, and the path is kept all the same.
    if (state.folder.empty()) {
        const std::string folder = talvix::ApplicationFolder();
        if (!talvix::EnsurePrivateFolder(folder))
            std::fprintf(stderr, "sipagent settings: cannot create the folder %s\n", folder.c_str());
        state.folder = folder + "/";
        std::fprintf(stderr, "sipagent settings: folder %s\n", state.folder.c_str());
    }
    return state.folder;
}

std::string GetConfigFilePath() { return GetConfigDirectory() + "davadizo.ini"; }

ProfileConfig OpenConfig(const std::string& section) { return ProfileConfig(GetConfigFilePath(), section); }

std::string ResolveInstallPath(const std::string& path) {
    const std::string slashed = talvix::SlashSeparators(path);
    // An empty path stays empty; joined, it would name the install folder itself.
    if (slashed.empty() || slashed.front() == '/') return slashed;
    return talvix::InstallFolder() + "/" + slashed;
}

std::string GetRingFilePath() {
    return ResolveInstallPath(OpenConfig("/General").GetString("InComingRingPath", "sound/ring.wav"));
}
