/*
 * Launches the service as a child process and talks to it over two pipes: commands go to its
 * standard input, and a reader thread splits its standard output into lines kept under m_lock.
 * Start learns the port from that same log, so the reader has to run before the port can be known.
 * The destructor asks the child to quit, waits, kills it if need be, and only then joins the
 * reader.
 */
#include "deskphone_service_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "event_pump.h"

namespace talvix::test {

DeskphoneService::~DeskphoneService() {
    if (m_in >= 0) {
        Send("quit");
        close(m_in);
    }
    if (m_pid > 0) {
        int status = 0;
        for (int i = 0; i < 100 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A child already reaped by the loop makes this call return -1, not 0, so SIGKILL goes
        // only to one still running after about 2 seconds (100 tries, 20 ms apart).
        if (waitpid(m_pid, &status, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
    }
    if (m_reader.joinable()) m_reader.join();
}

bool DeskphoneService::Start() {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        m_error = "pipe failed";
        return false;
    }
    m_pid = fork();
    if (m_pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[1]);
        close(fromChild[0]);
        execl(DESKPHONE_SERVICE, DESKPHONE_SERVICE, "--port", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    // The parent must give up its copy of the write end: ReadOutput sees end of file only when no
    // process holds one, and the destructor's join waits for that.
    close(fromChild[1]);
    m_in = toChild[1];
    m_reader = std::thread([this, fd = fromChild[0]] { ReadOutput(fd); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& line : LinesWith("listening ")) m_port = std::atoi(line.c_str() + 10);
        if (m_port > 0) return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // The child is reaped, so the destructor must not wait for this pid or signal it.
            m_pid = -1;
            m_error = "the desk-phone service ended at once";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_error = "the desk-phone service did not report its port";
    return false;
}

void DeskphoneService::ReadOutput(int fd) {
    std::string buffer;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) {
        buffer.append(chunk, static_cast<size_t>(n));
        size_t end;
        // A read can stop in mid-line: "listen" followed by "ing 5\nab" stores "listening 5" and
        // keeps "ab" for the next chunk.
        while ((end = buffer.find('\n')) != std::string::npos) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_lines.push_back(buffer.substr(0, end));
            buffer.erase(0, end + 1);
        }
    }
    close(fd);
}

void DeskphoneService::Send(const std::string& line) {
    const std::string text = line + "\n";
    if (m_in >= 0 && write(m_in, text.data(), text.size()) < 0) m_error = "cannot write to the service";
}

std::vector<std::string> DeskphoneService::Lines() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lines;
}

std::vector<std::string> DeskphoneService::LinesWith(const std::string& part) const {
    std::vector<std::string> found;
    for (const std::string& line : Lines())
        if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
}

bool DeskphoneService::WaitLine(const std::string& part, size_t count) const {
    // Lines are never removed from the log, so those that came before the call count too.
    return PumpUntil([&] { return LinesWith(part).size() >= count; });
}

}  // namespace talvix::test
