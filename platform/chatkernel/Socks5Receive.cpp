#include "Socks5Receive.h"

#include <fcntl.h>
#include <gloox/sha.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>

#include "ReceivedFileWriter.h"
#include "TcpConnect.h"

namespace talvix::socks5 {

namespace {
using Clock = std::chrono::steady_clock;
// One wait for data; the deadlines and the stop are checked between waits.
const int kPollMs = 200;
// The most one read takes from the socket.
const size_t kChunk = 64 * 1024;

// The longest the lookup of the signed-in server's name may take.
const int kServerLookupMs = 5000;

enum class Opened { Taken, Failed, Refused, Stopped };

/// One attempt at one stream host: our own connect and SOCKS5 handshake
/// (RFC 1928, as XEP-0065 uses it), then the file's bytes. Every wait is
/// bounded and asks whether to stop.
class HostAttempt {
public:
    HostAttempt(const StreamHost& host, talvix::received::FileWriter& out) : m_host(host), m_out(out) {}
    ~HostAttempt() {
        if (m_fd >= 0) close(m_fd);
    }
    HostAttempt(const HostAttempt&) = delete;
    HostAttempt& operator=(const HostAttempt&) = delete;

    /// Until `deadline`, connects and asks the host for the stream of `address`.
    /// With Reach::Outside a host whose addresses are all internal is Refused, untried.
    Opened Open(const std::string& address, Clock::time_point deadline, const std::function<bool()>& stopped,
                talvix::net::Reach reach) {
        std::string why;
        m_fd = talvix::net::ConnectWithin(m_host.host, m_host.port, deadline, stopped, &why, reach);
        if (m_fd < 0 && why == talvix::net::InternalAddressReason(m_host.host)) return Opened::Refused;
        if (m_fd < 0) return stopped() ? Opened::Stopped : Opened::Failed;
        // No authentication; then CONNECT to the stream's address as a domain name, port 0.
        std::string greeting("\x05\x01\x00", 3), reply;
        const std::string request = std::string("\x05\x01\x00\x03", 4) + static_cast<char>(address.size()) + address +
                                    std::string("\0\0", 2);
        if (!Write(greeting) || !ReadExactly(2, deadline, stopped, &reply) || reply != std::string("\x05\x00", 2) ||
            !Write(request) || !ReadExactly(4, deadline, stopped, &reply) || reply[0] != 5 || reply[1] != 0)
            return stopped() ? Opened::Stopped : Opened::Failed;
        // The bound address the host names back, read and let go.
        std::string bound;
        size_t rest = 0;
        switch (reply[3]) {
            case 1: rest = 4 + 2; break;
            case 4: rest = 16 + 2; break;
            case 3:
                if (!ReadExactly(1, deadline, stopped, &bound)) return stopped() ? Opened::Stopped : Opened::Failed;
                rest = static_cast<unsigned char>(bound[0]) + 2;
                break;
            default: return Opened::Failed;
        }
        if (!ReadExactly(rest, deadline, stopped, &bound)) return stopped() ? Opened::Stopped : Opened::Failed;
        return Opened::Taken;
    }

    /// Reads until the sender closes, `expected` is passed, a stall or a stop.
    void Read(int64_t expected, int stallMs, const Progress& progress, ReceiveResult* result) {
        auto lastByte = Clock::now();
        std::unique_ptr<char[]> buffer(new char[kChunk]);
        bool closed = false, failed = false;
        while (!closed && !failed) {
            const int64_t before = m_bytes;
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, kPollMs) > 0) {
                const ssize_t n = recv(m_fd, buffer.get(), kChunk, 0);
                if (n > 0) {
                    m_bytes += n;
                    failed = !m_out.Write(buffer.get(), static_cast<size_t>(n));
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    closed = true;
                }
            }
            if (m_bytes > expected) {
                result->error = "the sender sent more than the offered size";
                break;
            }
            // Asked also while nothing comes: a stop must not wait for the stall.
            if (progress && !progress(m_bytes, expected)) {
                result->error = "cancelled";
                break;
            }
            if (m_bytes != before)
                lastByte = Clock::now();
            else if (!closed && Clock::now() - lastByte > std::chrono::milliseconds(stallMs)) {
                result->error = "the sender stalled";
                break;
            }
        }
        close(m_fd);
        m_fd = -1;
        result->bytes = m_bytes;
        if (failed && result->error.empty()) result->error = "cannot write the file";
        if (result->error.empty() && m_bytes != expected)
            result->error = "the stream ended after " + std::to_string(m_bytes) + " of " +
                            std::to_string(expected) + " bytes";
        if (result->error.empty() && !m_out.Finish()) result->error = "cannot write the file";
        result->ok = result->error.empty();
    }

private:
    bool Write(const std::string& bytes) {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    bool ReadExactly(size_t n, Clock::time_point deadline, const std::function<bool()>& stopped, std::string* out) {
        out->assign(n, '\0');
        for (size_t got = 0; got < n;) {
            if (stopped() || Clock::now() >= deadline) return false;
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, kPollMs) <= 0) continue;
            const ssize_t r = recv(m_fd, &(*out)[got], n - got, 0);
            if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) return false;
            if (r > 0) got += static_cast<size_t>(r);
        }
        return true;
    }

    StreamHost m_host;
    talvix::received::FileWriter& m_out;
    int m_fd = -1;
    int64_t m_bytes = 0;
};
}  // namespace

const char* const kOnlyInternalHosts =
    "the sender named only addresses of this computer or its local network as stream hosts";

std::string StreamAddress(const std::string& sid, const std::string& initiator, const std::string& target) {
    gloox::SHA sha;
    sha.feed(sid + initiator + target);
    return sha.hex();
}

ReceiveResult Receive(const ReceiveRequest& request, const Connected& connected, const Progress& progress) {
    ReceiveResult result;
    const std::string address = StreamAddress(request.sid, request.initiator, request.target);
    auto writer = std::make_unique<talvix::received::FileWriter>(
        open(request.partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (writer->Fd() < 0) {
        result.error = "cannot write " + request.partPath;
        return result;
    }
    result.error = "no stream host could be reached";
    std::vector<const StreamHost*> usable;
    for (const StreamHost& host : request.hosts)
        if (!host.host.empty() && host.port > 0 && host.port <= 65535) usable.push_back(&host);
    // The stall time bounds the search for a host; each host gets an equal
    // share of what is left, so one that never answers leaves time for the next.
    const auto searchEnd = Clock::now() + std::chrono::milliseconds(request.stallMs);
    const auto stopped = [&] { return progress && !progress(0, request.expectedSize); };
    // A sender's host on this computer or its link would let him probe the
    // user's own services; a server on loopback means all of it runs here.
    const bool serverHere =
        !request.signedInServer.empty() &&
        talvix::net::IsOnLoopback(request.signedInServer,
                                  std::min(searchEnd, Clock::now() + std::chrono::milliseconds(kServerLookupMs)), stopped);
    size_t refused = 0;
    for (size_t i = 0; i < usable.size(); ++i) {
        const StreamHost& host = *usable[i];
        const auto hostEnd = Clock::now() + (searchEnd - Clock::now()) / static_cast<int>(usable.size() - i);
        HostAttempt attempt(host, *writer);
        const Opened opened = attempt.Open(address, hostEnd, stopped,
                                           host.fromServer || serverHere ? talvix::net::Reach::Any
                                                                         : talvix::net::Reach::Outside);
        if (opened == Opened::Stopped) {
            result.error = "cancelled";
            break;
        }
        if (opened == Opened::Refused) ++refused;
        if (opened != Opened::Taken) {
            if (refused == usable.size()) result.error = kOnlyInternalHosts;
            continue;
        }
        result.usedHost = host.jid;
        if (connected && !connected(host)) {
            result.error = "cancelled";
            break;
        }
        result.error.clear();
        attempt.Read(request.expectedSize, request.stallMs, progress, &result);
        break;
    }
    writer.reset();
    if (!result.ok) std::remove(request.partPath.c_str());
    return result;
}

}  // namespace talvix::socks5
