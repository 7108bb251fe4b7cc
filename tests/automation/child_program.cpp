#include "child_program.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "event_pump.h"

namespace talvix::test {

ChildProgram::ChildProgram(std::vector<std::string> argv, uid_t uid, gid_t gid) {
    Start(std::move(argv), uid, gid, nullptr);
}

ChildProgram::ChildProgram(std::vector<std::string> argv, const std::string& input) {
    Start(std::move(argv), static_cast<uid_t>(-1), static_cast<gid_t>(-1), &input);
}

void ChildProgram::Start(std::vector<std::string> argv, uid_t uid, gid_t gid, const std::string* input) {
    char path[] = "/tmp/talvix-child-XXXXXX";
    // Close-on-exec: the program gets it as its standard output and error
    // only, and other programs started meanwhile do not get it at all.
    const int output = mkostemp(path, O_CLOEXEC);
    if (output < 0) return;
    int pipeFds[2] = {-1, -1};
    if (input && pipe2(pipeFds, O_CLOEXEC) != 0) {
        close(output);
        unlink(path);
        return;
    }
    m_outputPath = path;
    std::vector<char*> words;
    for (std::string& word : argv) words.push_back(word.data());
    words.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (gid != static_cast<gid_t>(-1) && (setgroups(0, nullptr) != 0 || setgid(gid) != 0)) _exit(126);
        if (uid != static_cast<uid_t>(-1) && setuid(uid) != 0) _exit(126);
        const int nothing = input ? pipeFds[0] : open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        execvp(words[0], words.data());
        _exit(127);
    }
    close(output);
    if (!input) return;
    close(pipeFds[0]);
    signal(SIGPIPE, SIG_IGN);  // a program that ends without reading must not end the test
    // Small texts only: the pipe's buffer takes them without waiting for the reader.
    size_t done = 0;
    while (m_pid > 0 && done < input->size()) {
        const ssize_t n = write(pipeFds[1], input->data() + done, input->size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(pipeFds[1]);
}

ChildProgram::~ChildProgram() {
    if (m_pid > 0 && !m_ended) {
        kill(m_pid, SIGTERM);
        // A program stuck past its end (a library's lock a killed process
        // left behind) is killed: the test's end never waits without a bound.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (waitpid(m_pid, &m_status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &m_status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (!m_outputPath.empty()) unlink(m_outputPath.c_str());
}

bool ChildProgram::Wait(int timeoutMs) {
    if (m_pid <= 0) return false;
    return PumpUntil(
        [this] {
            if (!m_ended) m_ended = waitpid(m_pid, &m_status, WNOHANG) == m_pid;
            return m_ended;
        },
        timeoutMs);
}

bool ChildProgram::WaitForOutput(const std::string& text, int timeoutMs) {
    return PumpUntil([&] { return Output().find(text) != std::string::npos; }, timeoutMs);
}

bool ChildProgram::Stop(int timeoutMs) {
    if (m_pid <= 0) return false;
    if (!m_ended) kill(m_pid, SIGTERM);
    return Wait(timeoutMs);
}

int ChildProgram::ExitCode() const { return m_ended && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }

std::string ChildProgram::Output() const {
    std::ifstream in(m_outputPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int RunToEnd(std::vector<std::string> argv, int timeoutMs, std::string* output) {
    ChildProgram program(std::move(argv));
    const bool ended = program.Wait(timeoutMs);
    *output = program.Output();
    return ended ? program.ExitCode() : -1;
}

}  // namespace talvix::test
