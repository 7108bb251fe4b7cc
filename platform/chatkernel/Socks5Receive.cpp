#include "Socks5Receive.h"

#include <gloox/connectiondatahandler.h>
#include <gloox/connectionsocks5proxy.h>
#include <gloox/connectiontcpclient.h>
#include <gloox/logsink.h>
#include <gloox/sha.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace talvix::socks5 {

namespace {
using Clock = std::chrono::steady_clock;
// One wait for data; the stall deadline is checked between waits.
const int kPollMicros = 200 * 1000;

/// One attempt at one stream host: the handshake, then the file's bytes.
class HostAttempt : public gloox::ConnectionDataHandler {
public:
    HostAttempt(const StreamHost& host, const std::string& address, std::FILE* out)
        : m_out(out),
          m_proxy(this, new gloox::ConnectionTCPClient(m_log, host.host, host.port), m_log, address, 0) {}

    /// Waits until the host took the stream or refused it (or `progress` says stop).
    bool Open(int deadlineMs, int64_t expected, const Progress& progress) {
        if (m_proxy.connect() != gloox::ConnNoError) return false;
        const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
        while (!m_connected && !m_closed && Clock::now() < deadline && (!progress || progress(0, expected)))
            m_proxy.recv(kPollMicros);
        return m_connected && !m_closed;
    }

    /// Reads until the sender closes, `expected` is passed, a stall or a stop.
    void Read(int64_t expected, int stallMs, const Progress& progress, ReceiveResult* result) {
        auto lastByte = Clock::now();
        while (!m_closed && !m_failed) {
            const int64_t before = m_bytes;
            if (m_proxy.recv(kPollMicros) != gloox::ConnNoError && !m_closed) m_closed = true;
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
            else if (Clock::now() - lastByte > std::chrono::milliseconds(stallMs)) {
                result->error = "the sender stalled";
                break;
            }
        }
        m_proxy.disconnect();
        result->bytes = m_bytes;
        if (m_failed && result->error.empty()) result->error = "cannot write the file";
        if (result->error.empty() && m_bytes != expected)
            result->error = "the stream ended after " + std::to_string(m_bytes) + " of " +
                            std::to_string(expected) + " bytes";
        result->ok = result->error.empty();
    }

    void handleReceivedData(const gloox::ConnectionBase*, const std::string& data) override {
        if (m_failed) return;
        m_bytes += static_cast<int64_t>(data.size());
        if (std::fwrite(data.data(), 1, data.size(), m_out) != data.size()) m_failed = true;
    }
    void handleConnect(const gloox::ConnectionBase*) override { m_connected = true; }
    void handleDisconnect(const gloox::ConnectionBase*, gloox::ConnectionError) override { m_closed = true; }

private:
    gloox::LogSink m_log;
    std::FILE* m_out;
    gloox::ConnectionSOCKS5Proxy m_proxy;  // owns the TCP connection
    bool m_connected = false, m_closed = false, m_failed = false;
    int64_t m_bytes = 0;
};
}  // namespace

std::string StreamAddress(const std::string& sid, const std::string& initiator, const std::string& target) {
    gloox::SHA sha;
    sha.feed(sid + initiator + target);
    return sha.hex();
}

ReceiveResult Receive(const ReceiveRequest& request, const Connected& connected, const Progress& progress) {
    ReceiveResult result;
    const std::string address = StreamAddress(request.sid, request.initiator, request.target);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(request.partPath.c_str(), "wb"), &std::fclose);
    if (!out) {
        result.error = "cannot write " + request.partPath;
        return result;
    }
    result.error = "no stream host could be reached";
    for (const StreamHost& host : request.hosts) {
        if (host.host.empty() || host.port <= 0 || host.port > 65535) continue;
        HostAttempt attempt(host, address, out.get());
        if (!attempt.Open(request.stallMs, request.expectedSize, progress)) continue;
        result.usedHost = host.jid;
        if (connected && !connected(host)) {
            result.error = "cancelled";
            break;
        }
        result.error.clear();
        attempt.Read(request.expectedSize, request.stallMs, progress, &result);
        break;
    }
    out.reset();
    if (!result.ok) std::remove(request.partPath.c_str());
    return result;
}

}  // namespace talvix::socks5
