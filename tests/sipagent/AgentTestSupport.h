#pragma once
// Test support for the softphone program: child processes (optionally of
// another user), a command-socket client that records every frame, and sipp.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "wait_limits.h"

namespace sipagent::test {

/// A fresh folder under /tmp; with `owner` it is handed to that user.
std::string MakeTempDir(uid_t owner = static_cast<uid_t>(-1));

/// Starts `argv` with `env` added to the environment, as `uid` when it is
/// not -1, its output going to `logPath`. Answers the pid or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, uid_t uid,
            const std::string& logPath);
/// Waits for the child; answers its exit status, 128+signal, or -1 on time-out.
int WaitExit(pid_t pid, int timeoutMs);
/// Kills and reaps the child when it still runs.
void KillChild(pid_t pid);
std::string ReadFile(const std::string& path);

/// A stand-in for the host program: a copy of sleep named "talvix".
class HostProcess {
public:
    explicit HostProcess(uid_t uid = static_cast<uid_t>(-1));
    ~HostProcess();
    void Kill();
    pid_t Pid() const { return m_pid; }

private:
    std::string m_dir;
    pid_t m_pid = -1;
};

/// The sipagent program in a folder of its own (TALVIX_HOME).
class AgentProcess {
public:
    explicit AgentProcess(uid_t uid = static_cast<uid_t>(-1), std::string home = std::string());
    ~AgentProcess();
    pid_t Pid() const { return m_pid; }
    const std::string& Home() const { return m_home; }
    /// Waits for the program to end; its exit status (kept for later calls) or -1.
    int Wait(int timeoutMs);
    std::string Output() const { return ReadFile(m_home + "/sipagent.out"); }
    std::string Log() const { return ReadFile(m_home + "/tal-sipagent.log"); }

private:
    std::string m_home;
    pid_t m_pid = -1;
    int m_status = -1;
};

/// One frame as the client received it.
struct Frame {
    bool isState = false;
    int code = 0;
    std::string text;
};

/// A client of the command socket: sends command frames, records events and
/// states on a reader thread.
class AgentClient {
public:
    AgentClient() = default;
    ~AgentClient();
    /// Connects to 127.0.0.1:8889, retrying until `timeoutMs` has passed.
    bool Connect(int timeoutMs = talvix::test::kSlowWaitMs);
    bool Send(const std::string& command);
    bool SendRaw(const std::string& bytes);
    void Close();

    /// Waits for an event (or a state) with `code` at index `from` or later;
    /// answers its index or -1.
    int WaitEvent(int code, int timeoutMs = talvix::test::kSlowWaitMs, size_t from = 0);
    int WaitState(int state, int timeoutMs = talvix::test::kSlowWaitMs, size_t from = 0);
    /// True when the server ended the connection within `timeoutMs`.
    bool WaitClosed(int timeoutMs);
    std::vector<Frame> Frames();
    size_t Count();
    /// "E12 S1 E13 S4 ..." from index `from` on.
    std::string Sequence(size_t from = 0);
    /// Text of the frame at `index`.
    std::string Text(int index);

    /// A command frame as the phone library builds it.
    static std::string CommandFrameBytes(const std::string& body);

private:
    int Wait(bool isState, int code, int timeoutMs, size_t from);
    void ReadLoop();

    int m_fd = -1;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Frame> m_frames;
    bool m_closed = false;
};

/// One sipp run in the background on 127.0.0.2.
class Sipp {
public:
    Sipp(const std::string& scenario, const std::vector<std::string>& args, int localPort, int mediaPort);
    ~Sipp();
    int Wait(int timeoutMs);
    std::string Log() const;

private:
    std::string m_dir;
    pid_t m_pid = -1;
};

std::string Scenario(const std::string& name);
/// Live softphones started from this build's program (another worktree's do not count).
std::vector<pid_t> LiveAgents();
/// Waits until no softphone of this build runs.
bool WaitNoAgents(int timeoutMs);
/// True when the tests may start children of another user.
bool CanSwitchUser();
inline constexpr uid_t kOtherUid = 65534;

}  // namespace sipagent::test
