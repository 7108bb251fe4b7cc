// Stale copies and the host program, looked for through /proc.
#include "ProcessScan.h"

#include "AgentLog.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sipagent {

namespace {

// Finds processes by walking /proc and ends older copies of this program. FindProcesses filters
// the numeric entries by owner, name and state, and both IsTalvixRunning and KillAnotherProcess
// build on it. Nothing is cached: the state is read anew at each check. A file that cannot be
// opened gives an empty line, which the callers treat as no match or as a process that is gone.
std::string ReadFirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

/// The state letter of /proc/PID/stat, after the parenthesised name.
char ProcessState(pid_t pid)
{
    const std::string stat = ReadFirstLine("/proc/" + std::to_string(pid) + "/stat");
    // The name may itself contain ")" or spaces, so the last ")" counts. In "42 (a) b) S 1" it is
    // at index 8 and the state "S" at index 10.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return '?';
    return stat[close + 2];
}

// An unreadable stat gives '?', meaning the process has vanished. A zombie has already exited and
// only waits for its parent.
bool IsGone(pid_t pid)
{
    const char state = ProcessState(pid);
    return state == '?' || state == 'Z' || state == 'X';
}

std::string ExeName(pid_t pid)
{
    char buf[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof(buf) - 1);
    if (n <= 0)
        return std::string();
    std::string path(buf, static_cast<size_t>(n));
    // The kernel adds this suffix once the program file is removed or replaced; without trimming
    // it, a copy started before an update would not match.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<pid_t> FindProcesses(const std::string& name, uid_t uid, bool matchExe)
{
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    const pid_t self = ::getpid();
    while (struct dirent* entry = ::readdir(proc)) {
        const char* d = entry->d_name;
        if (!std::isdigit(static_cast<unsigned char>(d[0])))
            continue;
        const pid_t pid = static_cast<pid_t>(std::atol(d));
        if (pid <= 0 || pid == self)
            continue;
        const std::string dir = std::string("/proc/") + d;
        struct stat st {};
        // A process can end between readdir and stat, so a failure just skips it.
        if (::stat(dir.c_str(), &st) != 0 || st.st_uid != uid)
            continue;
        if (ReadFirstLine(dir + "/comm") != name)
            continue;
        // A process can change its own comm, so the executable's name is the stricter test before
        // signals are sent.
        if (matchExe && ExeName(pid) != name)
            continue;
        if (IsGone(pid))
            continue;
        found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

bool IsTalvixRunning()
{
    return !FindProcesses("talvix", ::getuid()).empty();
}

int KillAnotherProcess()
{
    const std::vector<pid_t> copies = FindProcesses("sipagent", ::getuid(), true);
    for (pid_t pid : copies) {
        if (::kill(pid, SIGTERM) == 0)
            WriteLog("【sipagent】  KillAnotherProcess sipagent " + std::to_string(pid) + " \n");
    }
    if (copies.empty())
        return 0;
    // Wait up to a second for them to go, so their port is free before we bind.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    for (;;) {
        bool left = false;
        for (pid_t pid : copies)
            left = left || !IsGone(pid);
        if (!left)
            break;
        if (std::chrono::steady_clock::now() >= end) {
            for (pid_t pid : copies) {
                // Checked again so that only copies that outlasted the deadline are killed.
                if (!IsGone(pid))
                    ::kill(pid, SIGKILL);
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return static_cast<int>(copies.size());
}

}  // namespace sipagent
