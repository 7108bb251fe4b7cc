#pragma once
// The test host program "talvix" (callapi_host) as a child driven line by
// line: it loads the phone API library, which starts the softphone beside it.
#include <climits>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "wait_limits.h"

namespace callapi::test {

/// How the host is started: under a command of the test's (for example one
/// making namespaces for it), with settings added to its environment.
struct HostLaunch {
    std::vector<std::string> wrapper;
    std::vector<std::string> environment; // "NAME=value"
};

class HostRun {
public:
    explicit HostRun(const HostLaunch& launch = HostLaunch());
    ~HostRun();
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    /// The started child (the wrapper when there is one).
    pid_t Pid() const { return m_pid; }
    bool Ready(int timeoutMs = talvix::test::kSlowWaitMs) { return WaitLine("ready", timeoutMs) >= 0; }
    /// Ends the host's input and waits for it to leave: its exit code, or -1
    /// when it was killed or did not leave in time. A sanitized host reports
    /// what the library left behind through this code.
    int Finish();

    /// Runs one export; its result line's value, or LONG_MIN on time-out.
    long Do(const std::string& command, int timeoutMs = talvix::test::kSlowWaitMs);
    /// "E26 E0 E1": the events from line `from` on.
    std::string Events(size_t from);
    /// Index of the first line from `from` on that begins with `prefix`, or -1.
    int WaitLine(const std::string& prefix, int timeoutMs, size_t from = 0);
    size_t Count();
    std::string Line(int i);
    /// Everything the host printed, then its error output.
    std::string Output();
    /// Waits for the call state to become `state`.
    bool WaitState(long state, int timeoutMs = talvix::test::kSlowWaitMs);

private:
    void Read();

    std::string m_home;
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

} // namespace callapi::test
