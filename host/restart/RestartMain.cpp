// talvix-restart <restart.ini>: started by the client when the user changes
// account. Waits until the client process named in the file has ended, then
// starts the program the file names. A missing or malformed file starts nothing.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "RestartFile.h"

namespace {

enum ExitCode { kUsage = 2, kBadFile = 3, kStartFailed = 4 };

bool ReadFile(const char* path, std::string& text) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<size_t>(st.st_size) <= talvix::restart::kMaxRestartFileSize;
    char buffer[4096];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
        ok = text.size() <= talvix::restart::kMaxRestartFileSize;
    }
    ::close(fd);
    return ok;
}

std::string ExecutableOf(long pid) {
    char buffer[PATH_MAX + 16];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    std::string exe(buffer, static_cast<size_t>(n));
    // A program replaced on disk while it runs is still that program.
    const std::string deleted = " (deleted)";
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
        exe.resize(exe.size() - deleted.size());
    return exe;
}

bool HasEnded(int pidfd, int timeoutMs) {
    pollfd p{pidfd, POLLIN, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n >= 0) return n > 0;
        if (errno != EINTR) return true;
    }
}

// The pidfd pins the process: once it is open, the pid cannot be handed to
// another process unnoticed, so the program check and the wait see one process.
void WaitForClient(const talvix::restart::RestartCommand& command) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(command.pid), 0));
    if (pidfd < 0) return;  // gone already (or not ours to see)
    const std::string running = ExecutableOf(command.pid);
    if (!HasEnded(pidfd, 0) && running == command.program) {
        HasEnded(pidfd, -1);
    } else if (!HasEnded(pidfd, 0)) {
        std::fprintf(stderr, "talvix-restart: process %ld runs %s, not %s; not waiting for it\n", command.pid,
                     running.c_str(), command.program.c_str());
    }
    ::close(pidfd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: talvix-restart <restart.ini>\n");
        return kUsage;
    }
    std::string text;
    if (!ReadFile(argv[1], text)) {
        std::fprintf(stderr, "talvix-restart: cannot read %s\n", argv[1]);
        return kBadFile;
    }
    const auto command = talvix::restart::ParseRestartFile(text);
    if (!command) {
        std::fprintf(stderr, "talvix-restart: %s has no valid [restart] command\n", argv[1]);
        return kBadFile;
    }
    struct stat st {};
    if (::stat(command->program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(command->program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "talvix-restart: %s is not a program\n", command->program.c_str());
        return kBadFile;
    }
    WaitForClient(*command);
    char* const args[] = {const_cast<char*>(command->program.c_str()), nullptr};
    ::execv(command->program.c_str(), args);
    std::fprintf(stderr, "talvix-restart: cannot start %s: %s\n", command->program.c_str(), std::strerror(errno));
    return kStartFailed;
}
