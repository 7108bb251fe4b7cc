#pragma once
// A window manager for tests whose windows change state (maximise, iconise):
// openbox on the test's own display, started once and ended with the object.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "wait_limits.h"

extern char** environ;

namespace talvix::test {

class OpenboxSession {
public:
    OpenboxSession() {
        m_pid = Spawn({"openbox", "--sm-disable"});
        if (m_pid <= 0) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
        while (std::chrono::steady_clock::now() < until) {
            if (Run({"wmctrl", "-m"})) {
                m_ready = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~OpenboxSession() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGCONT);
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    OpenboxSession(const OpenboxSession&) = delete;
    OpenboxSession& operator=(const OpenboxSession&) = delete;

    /// True once the window manager answers.
    bool Ready() const { return m_ready; }

    /// Stops and continues the window manager: a busy one that answers late.
    void Pause() const {
        if (m_pid > 0) kill(m_pid, SIGSTOP);
    }
    void Resume() const {
        if (m_pid > 0) kill(m_pid, SIGCONT);
    }

    /// Runs a program to its end; true when it exits 0.
    static bool Run(const std::vector<std::string>& args) {
        const pid_t pid = Spawn(args);
        int status = 0;
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    static pid_t Spawn(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    pid_t m_pid = 0;
    bool m_ready = false;
};

}  // namespace talvix::test
