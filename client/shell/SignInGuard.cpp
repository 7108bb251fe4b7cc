/*
 * Turns a sign-in key into a lock file and holds an exclusive flock on it through an open
 * descriptor. Acquire keeps that descriptor inside the returned pointer, while IsHeldElsewhere
 * takes the lock for a moment and lets it go.
 */
#include "SignInGuard.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <wx/filename.h>

#include "ChatConfig.h"
#include "SignInRules.h"

namespace {

// Opens and locks the file; -1 and errno on failure.
int LockFile(const wxString& path) {
    const int fd = open(path.fn_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may overwrite errno, which IsHeldElsewhere reads after a failure.
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

}  // namespace

wxString SignInGuard::LockPath(const wxString& key) {
    return wxFileName(talGetRuntimeFolder(), talvix::shell::SignInGuardFileName(key)).GetFullPath();
}

std::shared_ptr<void> SignInGuard::Acquire(const wxString& key) {
    const int fd = LockFile(LockPath(key));
    if (fd < 0) return nullptr;
    // Closing the descriptor releases the lock.
    return std::shared_ptr<void>(new int(fd), [](void* p) {
        int* held = static_cast<int*>(p);
        close(*held);
        delete held;
    });
}

bool SignInGuard::IsHeldElsewhere(const wxString& key) {
    const int fd = LockFile(LockPath(key));
    if (fd >= 0) {
        close(fd);
        return false;
    }
    // Any other failure counts as not held. A lock this process got through Acquire also answers
    // true, since each open has its own flock.
    return errno == EWOULDBLOCK;
}
