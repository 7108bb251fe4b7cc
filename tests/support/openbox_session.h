#pragma once
// A window manager for tests whose windows change state (maximise, iconise):
// openbox on the test's own display, started once and ended with the object.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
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
        Resume();
        if (m_pid <= 0) return;
        kill(m_pid, SIGCONT);
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    OpenboxSession(const OpenboxSession&) = delete;
    OpenboxSession& operator=(const OpenboxSession&) = delete;

    /// True once the window manager answers.
    bool Ready() const { return m_ready; }

    /// Stops the window manager until Resume, at most `atMost`: a busy one
    /// that answers late. Stopped while it holds the X server (it grabs it
    /// while it takes on or lets go of a window), it would stop every X
    /// call of the test with it, Resume's caller included.
    void Pause(std::chrono::milliseconds atMost = std::chrono::milliseconds(3000)) {
        if (m_pid <= 0) return;
        Resume();
        kill(m_pid, SIGSTOP);
        m_paused = true;
        m_resumer = std::thread([this, atMost] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_resumed.wait_for(lock, atMost, [this] { return !m_paused; });
            kill(m_pid, SIGCONT);
        });
    }
    void Resume() {
        if (!m_resumer.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_paused = false;
        }
        m_resumed.notify_one();
        m_resumer.join();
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
    std::mutex m_mutex;
    std::condition_variable m_resumed;
    bool m_paused = false;
    std::thread m_resumer;
};

}  // namespace talvix::test
