/*
 * Runs a Python FTP store as a child process and hands its address and stored files to tests.
 * Start makes a temporary folder, forks the store and polls a ready file there until it holds a
 * positive port. Url depends on that port and ReadStored on the root folder, so both come after a
 * successful Start. The destructor ends the child through Stop before it deletes the folder the
 * child works in.
 */
#include "ftp_peer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "prosody_server.h"

namespace talvix::test {

namespace fs = std::filesystem;

FtpPeer::FtpPeer(Options options) : m_options(std::move(options)) {}

FtpPeer::~FtpPeer() {
    Stop();
    if (!m_dir.empty()) {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
}

bool FtpPeer::Start() {
    std::string tmpl = (fs::temp_directory_path() / "talvix-ftp-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        m_error = "no temporary folder";
        return false;
    }
    m_dir = tmpl;
    m_root = m_dir + "/root";
    fs::create_directory(m_root);
    const std::string ready = m_dir + "/ready";
    // The system's Python: the Debian packages pyftpdlib and pyOpenSSL are installed for it.
    std::vector<std::string> args = {"/usr/bin/python3",    TALVIX_FTP_PEER_SCRIPT, "--root",  m_root, "--user",
                                     m_options.user, "--password",          m_options.password, "--ready", ready};
    if (m_options.tls) {
        TestCertificates certs;
        if (!MakeTestCertificates("localhost", &certs, &m_error)) return false;
        m_caFile = certs.ca;
        args.insert(args.end(), {"--cert", certs.cert, "--key", certs.key});
    }
    m_pid = fork();
    if (m_pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached when execvp fails. _exit ends the child without running the exit handlers and
        // static destructors it copied from the test process.
        _exit(127);
    }
    if (m_pid < 0) {
        m_error = "fork failed";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(ready);
        // A missing, empty or half-started file fails the extraction or leaves no positive port,
        // so the loop goes round again.
        if (in >> m_port && m_port > 0) return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // waitpid has reaped the child, so its pid may be reused. With -1, Stop returns at
            // once and signals nobody.
            m_pid = -1;
            m_error = "the FTP store ended at start";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_error = "the FTP store did not listen within 60 s";
    Stop();
    return false;
}

void FtpPeer::Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // 250 rounds of 20 ms give the store about 5 s to end on SIGTERM before SIGKILL.
    for (int i = 0; i < 250; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

std::string FtpPeer::Url() const { return "ftp://localhost:" + std::to_string(m_port) + "/"; }

std::string FtpPeer::ReadStored(const std::string& name) const {
    std::ifstream in(m_root + "/" + name, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace talvix::test
