// Every process the web engine starts (a view's web process, the network
// process, a new web process when a page goes to another site) gets none of
// the client's descriptors but those it hands on by name. The engine's
// memory monitor keeps files open that it opened without close-on-exec
// (/proc/meminfo, the control group's memory files), seconds after its first
// view, and so may other libraries.
// The engine starts its processes through GLib's subprocess launcher; this
// program's definition of the launcher's spawn comes first in the look-up
// of every library, so each start first marks every descriptor of the
// client close-on-exec and then runs GLib's own. The launcher maps the
// descriptors it was given into the new process itself, clearing the flag
// there.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include <gio/gio.h>

namespace {

/// Without close_range's flag (kernels before 5.11): one descriptor at a time.
void MarkEachListedCloseOnExec() {
    DIR* listing = opendir("/proc/self/fd");
    if (!listing) return;
    const int own = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (!end || *end != '\0' || fd < 3 || fd == own) continue;
        const int flags = fcntl(static_cast<int>(fd), F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC)) fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
    }
    closedir(listing);
}

void MarkAllCloseOnExec() {
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) MarkEachListedCloseOnExec();
}

}  // namespace

extern "C" GSubprocess* g_subprocess_launcher_spawnv(GSubprocessLauncher* launcher, const gchar* const* argv,
                                                     GError** error) {
    using Spawn = GSubprocess* (*)(GSubprocessLauncher*, const gchar* const*, GError**);
    static const auto glibSpawn = reinterpret_cast<Spawn>(dlsym(RTLD_NEXT, "g_subprocess_launcher_spawnv"));
    if (!glibSpawn) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "no subprocess launcher");
        return nullptr;
    }
    MarkAllCloseOnExec();
    return glibSpawn(launcher, argv, error);
}
