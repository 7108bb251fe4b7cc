#pragma once
// Receiving one file over a SOCKS5 bytestream (XEP-0065) as the target: the
// offered stream hosts are tried in order (the sender's own first, then a
// proxy), the first that takes the stream carries the file. The connect and
// the SOCKS5 handshake are our own, so that every wait has a deadline and
// asks whether to stop. No wx; run on a worker.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace talvix::socks5 {

/// One stream host as the sender listed it.
struct StreamHost {
    std::string jid;
    std::string host;
    int port = 0;
    /// The server's own proxy at the address the server gave: reached
    /// wherever that is. Any other host named by the sender is not reached
    /// on this computer's own or link-local addresses (see signedInServer).
    bool fromServer = false;
};

struct ReceiveRequest {
    std::string sid;        ///< the stream id
    std::string initiator;  ///< the sender's full JID
    std::string target;     ///< our full JID
    std::vector<StreamHost> hosts;
    std::string partPath;   ///< written from the start; removed when the transfer fails
    int64_t expectedSize = 0;
    int stallMs = 60000;    ///< no byte for so long ends the transfer
    /// The server the client signed in to: only when it is on this
    /// computer's loopback (a single-machine set-up) may the sender's hosts
    /// be loopback, unspecified, link-local or multicast addresses.
    std::string signedInServer;
};

struct ReceiveResult {
    bool ok = false;
    std::string usedHost;  ///< the JID of the stream host that carried the stream
    std::string error;     ///< why it failed, for the log and the user
    int64_t bytes = 0;
};

/// The SOCKS5 address of a stream: hex SHA-1 of sid, initiator and target.
std::string StreamAddress(const std::string& sid, const std::string& initiator, const std::string& target);

/// Called once a host took the stream (the sender must then be told which);
/// answering false gives up.
using Connected = std::function<bool(const StreamHost& host)>;
/// Called while bytes come: done and total; answer false to stop.
using Progress = std::function<bool(int64_t done, int64_t total)>;

/// Why Receive failed when the sender named no host it may reach.
extern const char* const kOnlyInternalHosts;

/// Receives the file: exactly `expectedSize` bytes, then the sender closes.
/// A stream that ends short, brings more or stalls fails and its part is
/// removed. Finding a host that takes the stream lasts `stallMs` at most,
/// shared among the hosts.
ReceiveResult Receive(const ReceiveRequest& request, const Connected& connected, const Progress& progress);

}  // namespace talvix::socks5
