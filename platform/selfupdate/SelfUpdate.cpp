// Update library: knows of no update source, so it never reports a newer
// version; a deployment replaces it with one that does.
#include "SelfUpdate.h"

#include <dlfcn.h>
#include <spawn.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace {
// The folder this library was loaded from.
std::string OwnFolder() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&IsUpdated), &info) || !info.dli_fname) return std::string();
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int IsUpdated(void) {
    return 1;
}

extern "C" __attribute__((visibility("default"))) void wxUpdateAndExit(void) {
    const std::string folder = OwnFolder();
    if (folder.empty()) return;
    const std::string updater = folder + "/patchfetch";
    if (::access(updater.c_str(), X_OK) != 0) return;
    char* argv[] = {const_cast<char*>(updater.c_str()), nullptr};
    pid_t pid = 0;
    // The host's descriptors (its session's socket) stay with the host.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    ::posix_spawn(&pid, updater.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
}
