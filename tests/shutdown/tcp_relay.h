/*
 * Pairs each accepted loopback connection with a new one to the target port and copies bytes both
 * ways, all on one background thread that polls the sockets. Cut and Restore run on the caller's
 * thread and touch only atomic flags and an eventfd; the socket pairs belong to the relay thread
 * until the destructor has joined it. Cut therefore returns before the drop is done: the thread
 * closes the sockets at the start of its next pass.
 */
#pragma once
// A TCP relay on loopback between a client and its server, which a test
// cuts as a network drop would: every connection ends at once, and new
// ones are refused until the network is back.
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace talvix::test::quit {

class TcpRelay {
public:
    /// Listens on a free port of 127.0.0.1, relaying to `targetPort` there.
    explicit TcpRelay(int targetPort) : m_target(targetPort) {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = Loopback(0);
        socklen_t len = sizeof addr;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(m_listen, 16) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        // Binding to port 0 let the kernel pick a free port, and getsockname has put its number in
        // addr. After the early return above, the port stays 0 and no thread runs.
        m_port = ntohs(addr.sin_port);
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_thread = std::thread([this] { Run(); });
    }
    ~TcpRelay() {
        m_stop = true;
        Wake();
        // Joined before anything is closed, since until then the thread may still use the pairs
        // and both descriptors.
        if (m_thread.joinable()) m_thread.join();
        for (const auto& pair : m_pairs) Close(pair);
        if (m_listen >= 0) close(m_listen);
        if (m_wake >= 0) close(m_wake);
    }
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    /// 0 when it could not listen.
    int Port() const { return m_port; }
    /// Ends every connection; refuses new ones until Restore.
    void Cut() {
        // Set before m_cut, so that once the thread has dropped the pairs for this cut, Accept
        // already refuses newcomers.
        m_down = true;
        m_cut = true;
        Wake();
    }
    void Restore() { m_down = false; }

private:
    static sockaddr_in Loopback(int port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        return addr;
    }
    static void Close(const std::pair<int, int>& pair) {
        close(pair.first);
        close(pair.second);
    }
    void Wake() {
        // The eventfd stays readable until it is read, so a wake sent while the thread is not in
        // poll is not lost.
        if (m_wake >= 0) eventfd_write(m_wake, 1);
    }
    /// Writes all of `size` bytes to `fd`; false when it is gone.
    static bool WriteAll(int fd, const char* data, size_t size) {
        while (size > 0) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error return instead of a SIGPIPE that would end the process.
            const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    void Run() {
        std::vector<char> buffer(64 * 1024);
        while (!m_stop) {
            if (m_cut.exchange(false)) {
                for (const auto& pair : m_pairs) Close(pair);
                m_pairs.clear();
            }
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake, POLLIN, 0}};
            for (const auto& pair : m_pairs) {
                fds.push_back({pair.first, POLLIN, 0});
                fds.push_back({pair.second, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), 1000) <= 0) continue;
            if (fds[1].revents & POLLIN) {
                eventfd_t ignored = 0;
                // Resets the counter; otherwise poll would return at once on every later pass.
                eventfd_read(m_wake, &ignored);
            }
            if (fds[0].revents & POLLIN) Accept();
            std::vector<size_t> ended;
            // Two entries per pair follow the two fixed ones: i = 3 is fds[5], the server side of
            // pair 1, whose bytes go to that pair's client. A pair accepted in this pass has no
            // entry yet and is polled from the next.
            for (size_t i = 0; i < fds.size() - 2; ++i) {
                if (!(fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const size_t pair = i / 2;
                if (pair >= m_pairs.size()) continue;
                const int from = i % 2 == 0 ? m_pairs[pair].first : m_pairs[pair].second;
                const int to = i % 2 == 0 ? m_pairs[pair].second : m_pairs[pair].first;
                const ssize_t n = recv(from, buffer.data(), buffer.size(), 0);
                if (n <= 0 || !WriteAll(to, buffer.data(), static_cast<size_t>(n))) ended.push_back(pair);
            }
            for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
                // Both sides of a pair may end in one pass, which lists it twice in a row. With
                // ended = {1, 1, 2}, pair 2 goes first, one 1 is skipped, then pair 1 goes;
                // erasing from the back keeps the remaining indexes valid.
                if (it + 1 != ended.rend() && *(it + 1) == *it) continue;
                Close(m_pairs[*it]);
                m_pairs.erase(m_pairs.begin() + static_cast<long>(*it));
            }
        }
    }

    void Accept() {
        const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        // The listening socket stays open during a cut, so a newcomer does connect and is then
        // closed at once.
        if (m_down) {
            close(client);
            return;
        }
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in addr = Loopback(m_target);
        if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            if (server >= 0) close(server);
            close(client);
            return;
        }
        m_pairs.emplace_back(client, server);
    }

    int m_target;
    int m_listen = -1;
    int m_wake = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_down{false};
    std::atomic<bool> m_cut{false};
    std::vector<std::pair<int, int>> m_pairs;  // client, server; the relay's thread only
    std::thread m_thread;
};

}  // namespace talvix::test::quit
