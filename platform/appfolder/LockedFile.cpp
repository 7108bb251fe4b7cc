/*
 * Reads whole files and changes them in one locked step. UpdateFileLocked holds an exclusive lock
 * while it reads the current text, lets the callback edit it, writes the result to a temporary
 * file and renames that over the target. A reader that takes no lock therefore opens either the
 * old contents or the new, never a half-written file. The lock is advisory and holds back only
 * those who lock the same companion file.
 */
#include "LockedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace talvix {

namespace {

/// An open file descriptor, closed with the object.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    // Gives up ownership, so the destructor will not close the descriptor a second time.
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Reports the current errno, so cleanup between a failure and this call has to save and restore
// it.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // write may take fewer bytes than asked: if 4 of 10 go out, the next round starts at
        // offset 4.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* text, bool* missing) {
    text->clear();
    if (missing) *missing = false;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (missing) *missing = errno == ENOENT;
        return false;
    }
    std::vector<char> buffer(8192);
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            text->clear();
            return false;
        }
        if (n == 0) return true;
        text->append(buffer.data(), static_cast<size_t>(n));
    }
}

bool UpdateFileLocked(const std::string& path, const std::function<bool(std::string& text)>& edit, mode_t mode,
                      std::string* error) {
    if (path.empty()) {
        errno = EINVAL;
        return Fail(error, "no file");
    }
    // The lock needs a file of its own: the rename below replaces the target's inode, and a lock
    // on the old one would not stop a process that opens the new one.
    const std::string lockPath = path + ".lock";
    Fd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.Get() < 0) return Fail(error, "cannot open " + lockPath);
    while (::flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) return Fail(error, "cannot lock " + lockPath);
    }

    std::string text;
    bool missing = false;
    // A missing file starts as empty text; other read errors stop here, so unread contents are not
    // overwritten.
    if (!ReadWholeFile(path, &text, &missing) && !missing) return Fail(error, "cannot read " + path);
    // The callback runs under the lock, so updating the same path from inside it would wait
    // forever.
    if (!edit(text)) {
        if (error) *error = "nothing to write";
        return false;
    }

    // Made in the target's own folder, since rename cannot cross file systems.
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    Fd out(::mkostemp(name.data(), O_CLOEXEC));
    if (out.Get() < 0) return Fail(error, "cannot create a temporary file beside " + path);
    temp.assign(name.data());
    // mkostemp creates the file with mode 0600, and fchmod then sets the requested mode regardless
    // of the umask. fsync comes before the rename so that a crash does not leave the target's name
    // on unwritten data.
    const bool written = ::fchmod(out.Get(), mode) == 0 && WriteAll(out.Get(), text) && ::fsync(out.Get()) == 0;
    const int closed = ::close(out.Release());
    if (!written || closed != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return Fail(error, "cannot write " + temp);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return Fail(error, "cannot replace " + path);
    }
    return true;  // the lock goes with `lock`
}

}  // namespace talvix
