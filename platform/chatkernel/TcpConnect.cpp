/*
 * Opens a TCP connection under a deadline and a stop callback. ConnectWithin gets an address list
 * from Resolve, drops the addresses its Reach forbids, then tries the rest in order with a
 * non-blocking connect polled in short slices. IsOnLoopback uses the same Resolve but only
 * inspects the list. A running getaddrinfo cannot be called off, so a name lookup gets a detached
 * thread that shares a Lookup with its waiter, and one process-wide counter limits such threads.
 */
#include "TcpConnect.h"

#include "OwnAddresses.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace talvix::net {

namespace {
// One wait of the connect; the deadline and the stop are checked between waits.
const int kPollMs = 100;
// Name lookups on threads of their own, in the whole process. One given up
// at its deadline or a stop runs on until the system's resolver ends it; a
// peer naming many slow hosts must not pile them up.
const int kMaxLookups = 16;

using AddressList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

/// One lookup, shared by its thread and the one waiting for it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int rc = EAI_FAIL;
    addrinfo* found = nullptr;
    // Runs when the last of the two holders lets go, so a result that arrives after the waiter has
    // left is still freed.
    ~Lookup() {
        if (found) freeaddrinfo(found);
    }
};

std::atomic<int>& LookupsRunning() {
    static std::atomic<int> running{0};
    return running;
}

/// The addresses of host:port, or null with the reason in `why`. A numeric
/// address is read at once; a name is looked up on a thread of its own,
/// waited for until `deadline` or `stop`, then abandoned.
AddressList Resolve(const std::string& host, int port, std::chrono::steady_clock::time_point deadline,
                    const std::function<bool()>& stop, std::string* why) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    const std::string service = std::to_string(port);
    addrinfo* found = nullptr;
    hints.ai_flags = AI_NUMERICHOST;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0) return AddressList(found, &freeaddrinfo);
    hints.ai_flags = 0;
    // Counts first and compares after, so two callers cannot both take the last slot: with 16
    // running the next one gets 17, steps back and is refused.
    if (++LookupsRunning() > kMaxLookups) {
        --LookupsRunning();
        *why = "cannot resolve " + host + ": too many lookups under way";
        return AddressList(nullptr, &freeaddrinfo);
    }
    auto lookup = std::make_shared<Lookup>();
    try {
        // Everything is captured by copy, because the thread may outlive this call and its
        // arguments.
        std::thread([lookup, host, service, hints] {
            addrinfo* result = nullptr;
            const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
            {
                std::lock_guard<std::mutex> lock(lookup->mutex);
                lookup->rc = rc;
                lookup->found = result;
                lookup->finished = true;
            }
            lookup->done.notify_all();
            --LookupsRunning();
        }).detach();
    } catch (const std::system_error&) {
        // The thread never started, so its own decrement will not come.
        --LookupsRunning();
        *why = "cannot resolve " + host + ": no thread for the lookup";
        return AddressList(nullptr, &freeaddrinfo);
    }
    std::unique_lock<std::mutex> lock(lookup->mutex);
    while (!lookup->finished) {
        if (std::chrono::steady_clock::now() >= deadline) {
            *why = "cannot resolve " + host + ": no answer in time";
            return AddressList(nullptr, &freeaddrinfo);
        }
        lookup->done.wait_for(lock, std::chrono::milliseconds(kPollMs));
        if (lookup->finished) break;
        // The callback runs unlocked, so a slow one does not keep the lookup thread from storing
        // its result.
        lock.unlock();
        const bool stopped = stop && stop();
        lock.lock();
        if (stopped) {
            *why = "stopped";
            return AddressList(nullptr, &freeaddrinfo);
        }
    }
    if (lookup->rc != 0) {
        *why = std::string("cannot resolve ") + host + ": " + gai_strerror(lookup->rc);
        return AddressList(nullptr, &freeaddrinfo);
    }
    // The list takes over the result; clearing the field keeps ~Lookup from freeing it a second
    // time.
    AddressList list(lookup->found, &freeaddrinfo);
    lookup->found = nullptr;
    return list;
}
bool IsInternalV4(uint32_t host) {
    const uint32_t first = host >> 24;
    return first == 0 || first == 127 || (host >> 16) == 0xA9FE /* 169.254/16 */ || (first & 0xF0) == 0xE0 /* 224/4 */ ||
           host == 0xFFFFFFFF;
}

bool IsLoopback(const sockaddr* address) {
    if (address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    if (address->sa_family != AF_INET6) return false;
    const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&a)) return a.s6_addr[12] == 127;
    return IN6_IS_ADDR_LOOPBACK(&a);
}
}  // namespace

bool IsInternalAddress(const sockaddr* address) {
    if (address->sa_family == AF_INET)
        return IsInternalV4(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr));
    if (address->sa_family != AF_INET6) return true;  // nothing else is reached over TCP
    const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&a) || IN6_IS_ADDR_V4COMPAT(&a)) {
        uint32_t v4 = 0;
        std::memcpy(&v4, &a.s6_addr[12], sizeof v4);
        return IsInternalV4(ntohl(v4));
    }
    return IN6_IS_ADDR_LOOPBACK(&a) || IN6_IS_ADDR_UNSPECIFIED(&a) || IN6_IS_ADDR_LINKLOCAL(&a) ||
           IN6_IS_ADDR_MULTICAST(&a);
}

std::string InternalAddressReason(const std::string& host) {
    return host + " is an address of this computer or its local network";
}

bool IsOnLoopback(const std::string& host, std::chrono::steady_clock::time_point deadline,
                  const std::function<bool()>& stop) {
    std::string why;
    // Port 0 will do, as nothing is connected. A timeout or a stop also leaves the list null and
    // so gives false.
    const AddressList list = Resolve(host, 0, deadline, stop, &why);
    if (!list) return false;
    for (addrinfo* a = list.get(); a; a = a->ai_next)
        if (!IsLoopback(a->ai_addr)) return false;
    return true;
}

int ConnectWithin(const std::string& host, int port, std::chrono::steady_clock::time_point deadline,
                  const std::function<bool()>& stop, std::string* why, Reach reach) {
    const AddressList list = Resolve(host, port, deadline, stop, why);
    if (!list) return -1;
    *why = "connection refused";
    // Stays false when the Reach skipped the whole list, which decides the reason given at the
    // end.
    bool tried = false;
    const std::unique_ptr<OwnAddresses> own = reach == Reach::Outside ? std::make_unique<OwnAddresses>() : nullptr;
    for (addrinfo* a = list.get(); a; a = a->ai_next) {
        // Checked on what the name resolved to, not on its text: a name may
        // stand for 127.0.0.1 or for the computer's address on its network.
        if (own && (IsInternalAddress(a->ai_addr) || own->Holds(a->ai_addr))) continue;
        tried = true;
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
            // A timeout or an interrupted poll goes round again to the checks above. Otherwise the
            // connect has ended one way or the other, and SO_ERROR tells success (0) from failure.
            if (poll(&p, 1, kPollMs) > 0) {
                int err = 0;
                socklen_t len = sizeof err;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                connected = err == 0;
                if (!connected) *why = std::string("cannot connect: ") + std::strerror(err);
                waiting = false;
            }
        }
        // The caller gets a blocking socket; if the mode cannot be restored, this one is closed
        // and the next address is tried.
        if (connected && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) return fd;
        close(fd);
        // One deadline covers the whole list, so an address that used up the time leaves none for
        // those after it.
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    // Otherwise `why` keeps the last reason set. After a success it may still hold old text, so it
    // counts only together with -1.
    if (!tried) *why = InternalAddressReason(host);
    return -1;
}

}  // namespace talvix::net
