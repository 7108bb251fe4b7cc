// Process and socket-owner look-ups through /proc.
#include "PhoneProcess.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// Handed to posix_spawn, so the softphone inherits the host's environment.
extern char** environ;

namespace callapi {

namespace {

// Reads to the end of the stream, since /proc files report a size of zero. A file that cannot be
// opened gives an empty string.
std::string ReadSmallFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// True while `pid` exists and is not a zombie.
bool IsAlive(pid_t pid)
{
    const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    // The program name stands in parentheses and may itself hold ")" or blanks, so the last ")" is
    // the one to find: "812 (a) b) S 1" gives state S.
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size())
        return false;
    const char state = stat[paren + 2];
    // A child started by StartHidden stays a zombie until this process reaps it; counting it as
    // alive would make KillAnotherProcess wait out its deadline.
    return state != 'Z' && state != 'X';
}


}  // namespace

std::vector<pid_t> FindUserProcesses(const std::string& name)
{
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    const uid_t me = ::getuid();
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Entries of /proc that are not plain numbers leave `end` on a non-NUL character and are
        // skipped.
        if (*end || pid <= 0 || pid == self)
            continue;
        const std::string dir = std::string("/proc/") + entry->d_name;
        struct stat st {};
        // The stat also fails when the process ended after readdir listed it.
        if (::stat(dir.c_str(), &st) != 0 || st.st_uid != me)
            continue;
        // The kernel ends comm with a newline and cuts it to 15 characters, so a longer `name`
        // would never match.
        std::string comm = ReadSmallFile(dir + "/comm");
        if (!comm.empty() && comm.back() == '\n')
            comm.pop_back();
        if (comm == name && IsAlive(static_cast<pid_t>(pid)))
            found.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return found;
}

bool IsPhoneProcessRunning()
{
    return !FindUserProcesses(kPhoneProgramName).empty();
}

int KillAnotherProcess()
{
    const std::vector<pid_t> running = FindUserProcesses(kPhoneProgramName);
    for (const pid_t pid : running)
        ::kill(pid, SIGTERM);
    if (running.empty())
        return 0;
    // One deadline shared by the whole list, on a clock that wall-time changes do not move.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        bool any = false;
        for (const pid_t pid : running)
            any = any || IsAlive(pid);
        if (!any)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            for (const pid_t pid : running)
                if (IsAlive(pid))
                    ::kill(pid, SIGKILL);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return static_cast<int>(running.size());
}

std::string PhoneProgramPath()
{
    // Looking up this function's own address finds the library that contains it, not the host's
    // executable.
    Dl_info info {};
    if (!::dladdr(reinterpret_cast<void*>(&PhoneProgramPath), &info) || !info.dli_fname)
        return {};
    // Resolves symbolic links, so the softphone is sought beside the real library file. The buffer
    // comes from malloc and is freed below.
    char* resolved = ::realpath(info.dli_fname, nullptr);
    if (!resolved)
        return {};
    std::string path(resolved);
    std::free(resolved);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1) + kPhoneProgramName;
}

pid_t StartHidden(const std::string& path)
{
    // posix_spawn searches no PATH, and a relative path would depend on the host's current folder.
    if (path.empty() || path[0] != '/')
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    // Nothing else of the host's: a descriptor opened by a library without
    // close-on-exec (the session's socket) stays with the host.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Signals the host ignores or blocks must not reach the softphone that way.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // The mask and default signals set above take effect only when named in these flags. The new
    // session detaches the softphone from the host's terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    char* argv[] = {const_cast<char*>(kPhoneProgramName), nullptr};
    // Failure comes back as an error number in `rc`, not through errno.
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}



}  // namespace callapi
