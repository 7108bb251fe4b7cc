#pragma once
// The softphone program seen from the phone API library: finding, ending and
// starting it, and telling who owns the end of its command socket.
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/types.h>

#include "TcpPeerOwner.h"

namespace callapi {

/// File name of the softphone program, installed beside this library.
inline constexpr const char kPhoneProgramName[] = "sipagent";

/// Live processes (zombies left out) of this user whose /proc/PID/comm is
/// exactly `name`, the calling process never among them.
std::vector<pid_t> FindUserProcesses(const std::string& name);

/// True when a softphone of this user runs.
bool IsPhoneProcessRunning();

/// Ends every softphone of this user (SIGTERM, SIGKILL for one still there
/// after a second) and waits for them to go; answers how many were ended.
int KillAnotherProcess();

/// The absolute path of the softphone beside this library ("" when the
/// library's own path cannot be had).
std::string PhoneProgramPath();

/// Starts `path` with no arguments, its standard streams on /dev/null, in a
/// session of its own. The pid, or -1.
pid_t StartHidden(const std::string& path);

/// The owner of the far end of the connected loopback socket `fd`.
using procnet::TcpPeerOwner;

}  // namespace callapi
