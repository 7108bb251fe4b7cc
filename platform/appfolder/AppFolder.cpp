/*
 * Finds the settings folder from the environment and the data folder from the running executable's
 * path. PrivateApplicationFolder joins the lookup to the creation of missing folders, while
 * ApplicationFolder alone touches nothing on disk. An empty string means that no folder could be
 * found or made.
 */
#include "AppFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace talvix {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // Without a usable HOME, the user database's entry for the real user id decides.
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? std::string(pw->pw_dir) : std::string();
}

bool IsDirectory(const std::string& path) {
    // stat follows symbolic links, so a link to a directory counts as one.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A lone "/" survives: "/a//" becomes "/a", but "//" becomes "/".
std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string ApplicationFolder() {
    const std::string home = Env("TALVIX_HOME");
    if (!home.empty()) return StripTrailingSlashes(home);
    const std::string xdg = Env("XDG_CONFIG_HOME");
    // A relative value is ignored, as it would depend on the current folder.
    if (!xdg.empty() && xdg.front() == '/') return StripTrailingSlashes(xdg) + "/talvix";
    const std::string user = HomeFolder();
    if (user.empty()) return std::string();
    return StripTrailingSlashes(user) + "/.config/talvix";
}

bool EnsurePrivateFolder(const std::string& path) {
    if (path.empty()) return false;
    if (IsDirectory(path)) return true;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips a leading "/": "/a/b" gives "/a", then the whole "/a/b"
        // once find returns npos, which also ends the loop.
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty() || IsDirectory(partial)) continue;
        // EEXIST is tolerated because another process may have made the folder since the check;
        // the final test still rejects a plain file.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return IsDirectory(path);
}

std::string PrivateApplicationFolder() {
    const std::string folder = ApplicationFolder();
    return EnsurePrivateFolder(folder) ? folder : std::string();
}

namespace {
std::string FindInstallFolder() {
    std::vector<char> buffer(4096);
    // readlink adds no terminating NUL, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return std::string();
    std::string exe(buffer.data(), static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    const std::string bin = slash == 0 ? std::string("/") : exe.substr(0, slash);
    const size_t parentSlash = bin.rfind('/');
    if (parentSlash != std::string::npos) {
        // From "/usr/bin/talvix", bin is "/usr/bin" and this is "/usr/share/talvix".
        const std::string shared = bin.substr(0, parentSlash) + "/share/talvix";
        if (IsDirectory(shared)) return shared;
    }
    return bin;
}
}  // namespace

// The search runs once, on the first call; later calls copy the stored result.
std::string InstallFolder() {
    // The program does not move while it runs; sounds and pages ask often.
    static const std::string folder = FindInstallFolder();
    return folder;
}

std::string SlashSeparators(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace talvix
