/*
 * Runs the peer program as a child process and talks to it in lines over two pipes, one to its
 * stdin and one from its stdout. Start must succeed first: it forks, then waits for the peer's
 * "ready" line. After that each Command writes one line and takes the next line from the shared
 * read buffer as its answer. The destructor ends the child and removes its download folder.
 */
#include "test_peer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "prosody_server.h"

namespace talvix::test {

std::string TestPeerProgram() { return TALVIX_TESTPEER; }

TestPeerProcess::TestPeerProcess(const ProsodyServer& server, std::string user, std::string password)
    : m_user(std::move(user)),
      m_password(std::move(password)),
      m_domain(server.Domain()),
      m_ca(server.CaFile()),
      m_port(server.Port()) {}

TestPeerProcess::~TestPeerProcess() {
    if (m_in >= 0) close(m_in);  // end of input: the peer signs out and ends
    if (m_pid > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            // A peer that hasn't ended within five seconds is killed, and the blocking waitpid
            // then reaps it so no zombie stays behind.
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (m_out >= 0) close(m_out);
    std::error_code ec;
    // The error_code overload reports a failed removal without a filesystem exception leaving the
    // destructor.
    if (!m_downloads.empty()) std::filesystem::remove_all(m_downloads, ec);
}

bool TestPeerProcess::Start(int timeoutMs) {
    char tmpl[] = "/tmp/talvix-peer-files-XXXXXX";
    if (!mkdtemp(tmpl)) {
        m_error = "cannot make the download folder";
        return false;
    }
    m_downloads = tmpl;
    int toPeer[2], fromPeer[2];
    // Close-on-exec drops the original pipe ends in the child; the copies dup2 makes on 0 and 1
    // don't carry the flag and survive. A write end left open there would keep the peer from
    // seeing its end of input.
    if (pipe2(toPeer, O_CLOEXEC) != 0 || pipe2(fromPeer, O_CLOEXEC) != 0) {
        m_error = "cannot make pipes";
        return false;
    }
    std::vector<std::string> args = {TestPeerProgram(), "--user", m_user, "--password", m_password,
                                     "--domain", m_domain, "--port", std::to_string(m_port), "--downloads", m_downloads};
    if (!m_ca.empty()) args.insert(args.end(), {"--ca", m_ca});
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must stay unchanged until execv.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
        dup2(toPeer[0], 0);
        dup2(fromPeer[1], 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With the child's ends closed here, a peer that dies, or an execv that fails, shows up as end
    // of file in ReadLine.
    close(toPeer[0]);
    close(fromPeer[1]);
    m_in = toPeer[1];
    m_out = fromPeer[0];
    if (m_pid < 0) {
        m_error = "cannot start " + TestPeerProgram();
        return false;
    }
    std::string line;
    if (!ReadLine(timeoutMs, &line) || line.rfind("ready ", 0) != 0) {
        m_error = "the peer did not sign in: " + line;
        return false;
    }
    // Skips the six characters of "ready ": "ready bob@localhost/testpeer" leaves
    // "bob@localhost/testpeer".
    m_jid = line.substr(6);
    return true;
}

void TestPeerProcess::Send(const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(m_in, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

bool TestPeerProcess::ReadLine(int timeoutMs, std::string* line) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            *line = m_buffer.substr(0, end);
            // Bytes after the newline stay for the next call: "ok 1\nok" returns "ok 1" and keeps
            // "ok".
            m_buffer.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, std::max<int>(0, static_cast<int>(left.count()))) <= 0) return false;
        char buf[4096];
        const ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0) return false;
        m_buffer.append(buf, static_cast<size_t>(n));
    }
}

// Empty means no answer in time; one that comes later is what the next read returns.
std::string TestPeerProcess::Command(const std::string& line, int timeoutMs) {
    Send(line);
    std::string answer;
    return ReadLine(timeoutMs, &answer) ? answer : std::string();
}

}  // namespace talvix::test
