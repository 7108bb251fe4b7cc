#pragma once
// A tiny HTTP server on 127.0.0.1 for test pages: fixed routes, one thread.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace talvix::test {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    /// Serves `body` at `path` (e.g. "/page.html") as text/html (UTF-8).
    void Add(const std::string& path, const std::string& body, const std::string& type = "text/html; charset=utf-8");
    /// Answers `path` with a redirect (302) to `location`.
    void AddRedirect(const std::string& path, const std::string& location);
    /// Holds the answer for `path` back `ms` milliseconds (a slow page).
    void SetDelay(const std::string& path, int ms);
    int Port() const { return m_port; }
    /// "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const;
    /// Number of requests served for `path`.
    int Hits(const std::string& path);

private:
    void Run();
    void Serve(int fd);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::map<std::string, std::pair<std::string, std::string>> m_routes;
    std::map<std::string, int> m_hits;
    std::map<std::string, std::string> m_redirects;
    std::map<std::string, int> m_delays;
    std::thread m_thread;
};

/// A loopback port nobody listens on (for failed loads).
int UnusedLoopbackPort();

}  // namespace talvix::test
