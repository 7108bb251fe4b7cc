// The softphone's log file writer.
#include "AgentLog.h"

#include "AppFolder.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sipagent {

namespace {

// Made on first use, so logging also works from another file's static initialiser. The mutex is
// not recursive.
std::mutex& LogLock()
{
    static std::mutex lock;
    return lock;
}

std::string& OverridePath()
{
    static std::string path;
    return path;
}

int OpenLog(const std::string& path)
{
    // O_APPEND places each write at the current end of the file, even when another process has
    // added lines since the open.
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace

std::string LogFilePath()
{
    {
        std::lock_guard<std::mutex> guard(LogLock());
        if (!OverridePath().empty())
            return OverridePath();
    }
    // Called after the lock is released; only the override path needs guarding.
    const std::string folder = talvix::PrivateApplicationFolder();
    if (folder.empty())
        return std::string();
    return folder + "/tal-sipagent.log";
}

void SetLogFilePath(const std::string& path)
{
    std::lock_guard<std::mutex> guard(LogLock());
    OverridePath() = path;
}

void WriteLog(const std::string& text)
{
    // Must come before the guard below, since LogFilePath takes the same lock and would deadlock.
    const std::string path = LogFilePath();
    if (path.empty() || text.empty())
        return;
    // One writer at a time in this process, so a rotation never splits a line.
    std::lock_guard<std::mutex> guard(LogLock());
    int fd = OpenLog(path);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    // The mode given to open counts only for a new file, so an existing log is set to 0600 here.
    if ((st.st_mode & 07777) != 0600)
        ::fchmod(fd, 0600);
    // A log of 1048000 bytes and a text of 1000 make 1049000, above 1048576, so the log is moved.
    // An empty log is never moved, so an oversized text is still written.
    if (static_cast<size_t>(st.st_size) + text.size() > kMaxLogSize && st.st_size > 0) {
        ::close(fd);
        const std::string old = path + ".1";
        if (std::rename(path.c_str(), old.c_str()) != 0)
            return;
        fd = OpenLog(path);
        if (fd < 0)
            return;
    }
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may take only part of the text, so the loop goes on from where it stopped; an
        // interrupted call is repeated, and any other failure drops the rest.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
}

void LogRefusal(const std::string& text, const std::string& caption)
{
    WriteLog("[" + caption + "] " + text + "\n");
}

}  // namespace sipagent
