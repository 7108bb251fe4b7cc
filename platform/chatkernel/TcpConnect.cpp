#include "TcpConnect.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace talvix::net {

namespace {
// One wait of the connect; the deadline and the stop are checked between waits.
const int kPollMs = 100;
}  // namespace

int ConnectWithin(const std::string& host, int port, std::chrono::steady_clock::time_point deadline,
                  const std::function<bool()>& stop, std::string* why) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (rc != 0) {
        *why = std::string("cannot resolve ") + host + ": " + gai_strerror(rc);
        return -1;
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
    *why = "connection refused";
    for (addrinfo* a = list.get(); a; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        bool connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        bool waiting = !connected && errno == EINPROGRESS;
        if (!connected && !waiting) *why = std::string("cannot connect: ") + std::strerror(errno);
        while (waiting) {
            if (stop && stop()) {
                close(fd);
                *why = "stopped";
                return -1;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                *why = host + " did not answer in time";
                break;
            }
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, kPollMs) > 0) {
                int err = 0;
                socklen_t len = sizeof err;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                connected = err == 0;
                if (!connected) *why = std::string("cannot connect: ") + std::strerror(err);
                waiting = false;
            }
        }
        if (connected && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) return fd;
        close(fd);
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    return -1;
}

}  // namespace talvix::net
