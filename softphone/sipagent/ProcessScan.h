#pragma once
// Processes of this user found by name through /proc.
#include <string>
#include <vector>

#include <sys/types.h>

namespace sipagent {

/// Live processes (zombies left out) owned by `uid` whose /proc/PID/comm is
/// exactly `name`; with `matchExe` the file name of /proc/PID/exe must be
/// `name` too. The calling process is never listed.
std::vector<pid_t> FindProcesses(const std::string& name, uid_t uid, bool matchExe = false);

/// True while a host program ("talvix") of this user runs.
bool IsTalvixRunning();

/// Ends every other copy of this program run by this user (SIGTERM, then
/// SIGKILL for a copy still there after one second) and logs each; answers
/// how many were ended.
int KillAnotherProcess();

}  // namespace sipagent
