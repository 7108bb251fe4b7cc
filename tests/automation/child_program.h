#pragma once
// Another program started by a test, as a user or a script would run it:
// its output (stdout and stderr together) goes to a file the test reads
// while the test's event loop keeps running (the server under test answers
// on it).
#include <string>
#include <vector>

#include <sys/types.h>

namespace talvix::test {

class ChildProgram {
public:
    /// Starts `argv` (found on PATH when it has no "/"); with `uid`/`gid`
    /// other than -1 it runs as that user (needs root).
    explicit ChildProgram(std::vector<std::string> argv, uid_t uid = static_cast<uid_t>(-1),
                          gid_t gid = static_cast<gid_t>(-1));
    /// Starts `argv` with `input` on its standard input (through a pipe: a
    /// secret given this way touches no file).
    ChildProgram(std::vector<std::string> argv, const std::string& input);
    /// Ends the program (SIGTERM) when it still runs.
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    /// Pumps the event loop until the program ended (true) or time ran out.
    bool Wait(int timeoutMs);
    /// Pumps until the output holds `text`.
    bool WaitForOutput(const std::string& text, int timeoutMs);
    /// SIGTERM, then Wait.
    bool Stop(int timeoutMs);
    /// The exit status once ended; -1 when killed by a signal or still running.
    int ExitCode() const;
    std::string Output() const;
    /// The process id (-1 when it could not start).
    pid_t Pid() const { return m_pid; }

private:
    void Start(std::vector<std::string> argv, uid_t uid, gid_t gid, const std::string* input);

    std::string m_outputPath;
    pid_t m_pid = -1;
    int m_status = -1;
    bool m_ended = false;
};

/// Runs `argv` to its end, pumping the event loop; its exit code, -1 when it
/// did not end within `timeoutMs`, and its output in `output`. Waited for by
/// its process id, unlike wxExecute's synchronous run: that waits for wx's
/// child signal, which never comes under the thread sanitizer (it holds
/// signals back from a thread blocked in select()).
int RunToEnd(std::vector<std::string> argv, int timeoutMs, std::string* output);

}  // namespace talvix::test
