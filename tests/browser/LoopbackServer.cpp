/*
 * Serves canned HTTP answers to test pages from one background thread. The constructor opens the
 * listener and starts Run, which accepts one connection at a time and hands it to Serve for a
 * single request and answer. The maps of routes, redirects, delays and hits are shared with the
 * test's thread under m_lock, so they can be changed while the server runs.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace talvix::test {

namespace {
// Returns a listening socket that the caller must close and stores its port. Throws
// std::runtime_error when the socket cannot be set up.
int Listen(int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below finds out which.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("bind/listen");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}
}  // namespace

LoopbackServer::LoopbackServer() {
    // Comes before the thread starts, because Run reads m_listen without a lock.
    m_listen = Listen(&m_port);
    m_thread = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer() {
    // The thread must have ended before the listener is closed, since it polls that descriptor.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    ::close(m_listen);
}

void LoopbackServer::Add(const std::string& path, const std::string& body, const std::string& type) {
    std::lock_guard<std::mutex> g(m_lock);
    m_routes[path] = {type, body};
}

void LoopbackServer::AddRedirect(const std::string& path, const std::string& location) {
    std::lock_guard<std::mutex> g(m_lock);
    m_redirects[path] = location;
}

void LoopbackServer::SetDelay(const std::string& path, int ms) {
    std::lock_guard<std::mutex> g(m_lock);
    m_delays[path] = ms;
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Counts requests for unknown paths and redirects too. Asking about a path never requested inserts
// a zero entry.
int LoopbackServer::Hits(const std::string& path) {
    std::lock_guard<std::mutex> g(m_lock);
    return m_hits[path];
}

void LoopbackServer::Run() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 50 ms limit lets the loop notice m_stop when no client comes.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Serve(fd);
        ::close(fd);
    }
}

void LoopbackServer::Serve(int fd) {
    std::string req;
    char buf[4096];
    // Stops at the blank line that ends the headers, or once 64 KB have come in.
    while (req.find("\r\n\r\n") == std::string::npos && req.size() < 65536) {
        pollfd p{fd, POLLIN, 0};
        // A client silent for two seconds is dropped, as it would block all others.
        if (::poll(&p, 1, 2000) <= 0) return;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        req.append(buf, static_cast<size_t>(n));
    }
    // The path lies between the first two spaces: "GET /a?x=1 HTTP/1.1" gives "/a?x=1", then "/a"
    // once the query is cut.
    const size_t sp1 = req.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? sp1 : req.find(' ', sp1 + 1);
    std::string path = sp2 == std::string::npos ? "/" : req.substr(sp1 + 1, sp2 - sp1 - 1);
    const size_t q = path.find_first_of("?#");
    if (q != std::string::npos) path.resize(q);
    std::string status = "404 Not Found", type = "text/plain", body = "not found", location;
    int delayMs = 0;
    {
        // Everything needed is copied out here, so the delay and the sending do not hold the lock.
        std::lock_guard<std::mutex> g(m_lock);
        ++m_hits[path];
        auto it = m_routes.find(path);
        if (it != m_routes.end()) {
            status = "200 OK";
            type = it->second.first;
            body = it->second.second;
        }
        auto moved = m_redirects.find(path);
        // Checked after the routes, so a redirect wins over a page at the same path.
        if (moved != m_redirects.end()) {
            status = "302 Found";
            location = "\r\nLocation: " + moved->second;
            body.clear();
        }
        auto slow = m_delays.find(path);
        if (slow != m_delays.end()) delayMs = slow->second;
    }
    // Waits in steps of 10 ms so that shutdown can cut it short; a delay of 25 takes three steps.
    for (int waited = 0; waited < delayMs && !m_stop; waited += 10) ::poll(nullptr, 0, 10);
    const std::string head = "HTTP/1.1 " + status + location + "\r\nContent-Type: " + type +
                             "\r\nCache-Control: no-store\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\nConnection: close\r\n\r\n";
    const std::string all = head + body;
    size_t sent = 0;
    while (sent < all.size()) {
        // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

// The port is free on return but not reserved, so another process could take it later.
int UnusedLoopbackPort() {
    int port = 0;
    const int fd = Listen(&port);
    ::close(fd);  // nobody listens there now
    return port;
}

}  // namespace talvix::test
