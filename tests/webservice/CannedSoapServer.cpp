/*
 * Runs a Python HTTP server as a child process and steers it through files in a temporary folder.
 * Start() writes a first reply, forks the child with the folder as its argument and reads the port
 * from the child's standard output. After that the setters write or remove the files "reply",
 * "silent" and "drip", and the getters look at the "request-N" files, so the folder is the only
 * channel between the two processes. Url() names a usable port only once Start() has returned
 * true.
 */
#include "CannedSoapServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, which is how Request() reports a request
// that never came.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Written under another name and then renamed, so a reader of the final name finds the old bytes
// or the new ones, never half of them. The stream is a temporary that closes at the end of its
// statement, hence before the rename.
void WriteFile(const fs::path& path, const std::string& bytes) {
    const fs::path tmp = path.string() + ".tmp";
    std::ofstream(tmp, std::ios::binary) << bytes;
    fs::rename(tmp, path);
}

}  // namespace

CannedSoapServer::CannedSoapServer() {
    std::string tmpl = (fs::temp_directory_path() / "talvix-ws-XXXXXX").string();
    if (mkdtemp(tmpl.data())) m_dir = tmpl;
}

CannedSoapServer::~CannedSoapServer() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // Waiting reaps the child and makes sure it no longer uses the folder removed below.
        waitpid(m_pid, nullptr, 0);
    }
    std::error_code ec;
    if (!m_dir.empty()) fs::remove_all(m_dir, ec);
}

bool CannedSoapServer::Start() {
    if (m_dir.empty()) {
        m_error = "no temporary folder";
        return false;
    }
    SetReply(Http200(Envelope("")));
    int out[2];
    if (pipe(out) != 0) {
        m_error = "no pipe";
        return false;
    }
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // The server ends with the test, even when the test is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl() ran, no signal will come; the changed parent id
        // reveals that.
        if (getppid() != parent) _exit(127);
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execlp("python3", "python3", CANNED_SERVER_SCRIPT, m_dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, a child that exits early shows up as end of file instead
    // of a 30 second wait.
    close(out[1]);
    // Ready when it prints its port.
    std::string line;
    pollfd pfd{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&pfd, 1, 30000) > 0) {
        char buf[64];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    m_port = std::atoi(line.c_str());
    if (m_port <= 0) m_error = "the canned server did not start";
    return m_port > 0;
}

std::string CannedSoapServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/services/TalvixWebservice";
}

void CannedSoapServer::SetReply(const std::string& bytes) { WriteFile(fs::path(m_dir) / "reply", bytes); }

void CannedSoapServer::SetSilent(bool silent) {
    const fs::path flag = fs::path(m_dir) / "silent";
    std::error_code ec;
    if (silent)
        std::ofstream(flag) << "1";
    else
        fs::remove(flag, ec);
}

void CannedSoapServer::SetDrip(int ms) {
    const fs::path flag = fs::path(m_dir) / "drip";
    std::error_code ec;
    if (ms > 0)
        WriteFile(flag, std::to_string(ms));
    else
        fs::remove(flag, ec);
}

std::string CannedSoapServer::Request(int n) const {
    return ReadFile(fs::path(m_dir) / ("request-" + std::to_string(n)));
}

int CannedSoapServer::RequestCount() const {
    // Counts up from request-1 to the first missing number: with files 1, 2 and 3 the result is 3.
    int n = 0;
    while (fs::exists(fs::path(m_dir) / ("request-" + std::to_string(n + 1)))) ++n;
    return n;
}

std::string CannedSoapServer::Http200(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string CannedSoapServer::Envelope(const std::string& bodyContent, const std::string& header,
                                       const std::string& prefix) {
    std::string e = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + prefix + ":Envelope xmlns:" + prefix +
                    "=\"http://schemas.xmlsoap.org/soap/envelope/\""
                    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    if (!header.empty()) e += "<" + prefix + ":Header>" + header + "</" + prefix + ":Header>";
    e += "<" + prefix + ":Body>" + bodyContent + "</" + prefix + ":Body></" + prefix + ":Envelope>";
    return e;
}
