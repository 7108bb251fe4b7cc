#include "AxDescriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

/// Without close_range's flag (kernels before 5.11): one descriptor at a time.
void MarkEachListed() {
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

}  // namespace

void AxKeepDescriptorsFromChildren() {
    // What the engine hands a process on purpose it maps into place itself
    // at the start, clearing the flag there.
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    MarkEachListed();
}
