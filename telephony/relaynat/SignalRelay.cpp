/*
 * Carries signals between endpoints and the tunnel over one UDP socket and a set of TCP
 * connections. Start opens the ports and registers callbacks with the scheduler; these read
 * endpoint traffic, refuse senders missing from the allow-list and pass messages on through the
 * tcspcNotify functions. SendUdpToEndpoint and SendTcpToEndpoint work the other way. m_mutex
 * guards the two sockets and the connection table, which AddConnection fills and Forget clears
 * socket by socket.
 */
#include "SignalRelay.h"

#include "EndpointAllowList.h"
#include "KvUtils.h"
#include "TunnelMessages.h"
#include "XtlScheduler.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>

namespace {

// Both the size of one raw read and the longest Header4 message.
constexpr size_t kReadBuffer = 1024;
// Counts the 2-byte prefix too, which leaves 510 bytes for the body.
constexpr size_t kLengthPrefixBuffer = 512;

}  // namespace

SignalRelay& SignalRelay::Instance()
{
    static SignalRelay relay;
    return relay;
}

SignalRelay::Framing SignalRelay::FramingForPort(uint16_t port)
{
    // Port 23 is passed through unframed, 4992 uses a 2-byte length before the body, and every
    // other port the 4-byte header.
    return port == 23 ? Framing::Raw : port == 4992 ? Framing::LengthPrefix2 : Framing::Header4;
}

int SignalRelay::UdpSocket()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_udp;
}

int SignalRelay::ListenSocket()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listener;
}

bool SignalRelay::Start(const std::string& localIp)
{
    const int udp = xtlOpenAndBind(1, MakeXtlAddress(localIp.c_str(), kUdpPort));
    int listener = xtlOpen(0);
    if (listener >= 0) {
        // Endpoint connections of an earlier registration may linger in
        // TIME_WAIT on this port.
        const int on = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        if (xtlBind(listener, MakeXtlAddress(localIp.c_str(), kTcpPort)) != 0 || xtlTcpListen(listener, 10) != 0) {
            xtlClose(listener);
            listener = -1;
        }
    }
    // Both ports or none: whichever one did open is closed again, and the members keep their old
    // values.
    if (udp < 0 || listener < 0) {
        // Another program holds a port: the loader's process runs on without
        // the signal relay.
        std::fprintf(stderr, "SIGNALRELAY>>>> ports %u/%u not available on %s, signal relay off\n", kUdpPort,
                     kTcpPort, localIp.c_str());
        if (udp >= 0)
            xtlClose(udp);
        if (listener >= 0)
            xtlClose(listener);
        return false;
    }
    // Not blocking: an accept after the client reset its connection must not
    // stall the scheduler.
    xtlUnblock(listener);
    {
        // The handles are stored before the callbacks can run, and the lock is released before
        // registering, since the callbacks take m_mutex themselves.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_udp = udp;
        m_listener = listener;
    }
    xtlRegister(udp, XTL_EVENT_READ, &SignalRelay::OnUdpReadable, nullptr);
    // One callback serves the listener and the Header4 connections; the event kind tells it which
    // of the two it has.
    xtlRegister(listener, XTL_EVENT_ACCEPT, &SignalRelay::OnAcceptOrHeader4, nullptr);
    return true;
}

void SignalRelay::AddConnection(int sock, Framing framing)
{
    // The assembler stays null for Raw, and ReadConnection recognises a raw connection by that.
    Connection connection {framing, nullptr};
    XtlCallback reader = &SignalRelay::OnRaw;
    if (framing == Framing::Header4) {
        // Bytes 2 and 3 hold the length of the whole message: 00 10 means 16 bytes, 4 of header
        // and 12 of body.
        connection.assembler = std::make_unique<FramedStream>(FrameFormat {4, 2, true, kReadBuffer});
        reader = &SignalRelay::OnAcceptOrHeader4;
    } else if (framing == Framing::LengthPrefix2) {
        connection.assembler = std::make_unique<FramedStream>(FrameFormat {2, 0, false, kLengthPrefixBuffer});
        reader = &SignalRelay::OnLengthPrefix2;
    }
    {
        // The entry has to be there before reading is registered, because ReadConnection answers
        // false for an unknown socket and the connection would be closed.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections[sock] = std::move(connection);
    }
    xtlRegister(sock, XTL_EVENT_READ, reader, nullptr);
}

bool SignalRelay::Owns(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The UDP socket and the listener are not in the table, so they do not count as owned.
    return handle > 0 && m_connections.count(handle) != 0;
}

void SignalRelay::Forget(int sock)
{
    // Takes any socket number; one that the relay does not hold changes nothing.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections.erase(sock);
    if (sock == m_udp)
        m_udp = -1;
    if (sock == m_listener)
        m_listener = -1;
}

void SignalRelay::ForgetConnections()
{
    // Drops the bookkeeping only and closes no socket, so closing them is up to the caller.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections.clear();
    m_udp = -1;
    m_listener = -1;
}

int SignalRelay::Accept(int listener)
{
    XtlAddress peer {};
    const int conn = xtlAccept(listener, &peer);
    if (conn < 0) {
        // Transient (the client reset its connection, no descriptors left for
        // a moment): the listener stays.
        KVTrace("relaynat", 7, "SIGNALRELAY>>>xtlAccept error");
        return 0;
    }
    const std::string sender(peer.ip, strnlen(peer.ip, sizeof(peer.ip)));
    // Checked before the connection is registered, so nothing is read from a refused sender.
    if (!EndpointAllowList::Instance().CheckSender(sender, "TCP signal connection")) {
        xtlClose(conn);
        return 0;
    }
    AddConnection(conn, Framing::Header4);
    return 0;
}

bool SignalRelay::ReadConnection(int sock, std::vector<std::vector<uint8_t>>* messages)
{
    // Reads once without waiting and copies what is complete into `messages`; false asks for the
    // connection to be closed. The copies let ForwardConnection send the messages on after m_mutex
    // is released.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_connections.find(sock);
    if (it == m_connections.end())
        return false;
    Connection& connection = it->second;
    if (!connection.assembler) {
        uint8_t buffer[kReadBuffer];
        const ssize_t n = ::recv(sock, buffer, sizeof(buffer), MSG_DONTWAIT);
        // Nothing to read yet is no error: the connection stays open and no message is added.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return true;
        // 0 means the endpoint closed its side, a negative value a real error; both end the
        // connection.
        if (n < 1)
            return false;
        std::printf("recv %d bytes from telnet task\n", static_cast<int>(n));
        std::fflush(stdout);
        messages->emplace_back(buffer, buffer + n);
        return true;
    }
    FramedStream& assembler = *connection.assembler;
    // SpaceSize() is not 0 here, as Commit leaves only an unfinished message that is shorter than
    // the buffer. A read of size 0 would return 0 and look like a closed connection.
    const ssize_t n = ::recv(sock, assembler.Space(), assembler.SpaceSize(), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return true;
    if (n < 1)
        return false;
    const auto result = assembler.Commit(static_cast<size_t>(n), [&](const uint8_t* message, size_t length) {
        messages->emplace_back(message, message + length);
    });
    // Messages that were complete before the bad length are already in `messages` and still get
    // forwarded.
    if (result == FramedStream::Result::BadLength) {
        std::fprintf(stderr, "SIGNALRELAY>>>> endpoint message of a bad length, connection closed\n");
        return false;
    }
    return true;
}

namespace {

/// Reads an endpoint connection and forwards each whole message as a TCP
/// signal named by the connection. -1 closes the connection.
int ForwardConnection(int sock)
{
    std::vector<std::vector<uint8_t>> messages;
    const bool open = SignalRelay::Instance().ReadConnection(sock, &messages);
    XtlAddress peer {};
    // Asked for while the socket is still open, since the close follows only after -1 is returned.
    xtlGetRemoteAddr(sock, &peer);
    // Runs even when the connection is ending, so the last whole messages are not lost. The low 16
    // bits of the socket number name the connection.
    for (const auto& message : messages)
        tcspcNotifyTcpSigTunnelIn(peer, static_cast<uint16_t>(sock & 0xffff), message.data(),
                                  static_cast<int>(message.size()));
    return open ? 0 : -1;
}

}  // namespace

int SignalRelay::OnUdpReadable(int sock, int)
{
    uint8_t buffer[kReadBuffer];
    XtlAddress from {};
    const int n = xtlUdpRead(sock, buffer, sizeof(buffer), &from);
    const std::string sender(from.ip, strnlen(from.ip, sizeof(from.ip)));
    // The length is tested first, because after a failed read there is no sender to judge or to
    // log.
    if (n > 0 && EndpointAllowList::Instance().CheckSender(sender, "UDP signal"))
        tcspcNotifyUdpSigTunnelIn(from, buffer, n);
    return 0;
}

int SignalRelay::OnAcceptOrHeader4(int sock, int kind)
{
    if (kind == XTL_EVENT_ACCEPT)
        return Instance().Accept(sock);
    return ForwardConnection(sock);
}

int SignalRelay::OnLengthPrefix2(int sock, int)
{
    return ForwardConnection(sock);
}

int SignalRelay::OnRaw(int sock, int)
{
    return ForwardConnection(sock);
}

int SignalRelay::SendUdpToEndpoint(const XtlAddress& endpoint, const uint8_t* payload, size_t length)
{
    const std::string ip(endpoint.ip, strnlen(endpoint.ip, sizeof(endpoint.ip)));
    // Refused before the socket is touched; Check writes the log line.
    if (!EndpointAllowList::Instance().Check(ip, endpoint.port, "UDP signal"))
        return -1;
    const int udp = UdpSocket();
    if (udp < 0 || xtlUdpWrite(udp, payload, static_cast<int>(length), endpoint) < 0)
        return -1;
    std::printf(">>>>>SIGNALRELAY>>>>Send Udp Signal to Ep: length = %d content:", static_cast<int>(length));
    for (size_t i = 0; i < length; ++i)
        std::printf("%x ", payload[i]);
    std::printf("\n\n\n");
    std::fflush(stdout);
    return 0;
}

int SignalRelay::SendTcpToEndpoint(int handle, const uint8_t* payload, size_t length, uint8_t extra)
{
    std::printf("\n\n srTcpSendToEp\n");
    std::printf("handle=%d\n", handle);
    std::fflush(stdout);
    // Only connections the relay opened or accepted: a handle never reaches
    // another socket of the process. Kept open while written, even when the
    // endpoint's side is closed meanwhile.
    XtlSocketUse use(XtlScheduler::Instance(), handle);
    // Fails when the scheduler does not grant use of the handle or when it is not in the
    // connection table, which also rules out the relay's own listener.
    if (!use || !Owns(handle))
        return -1;
    size_t done = 0;
    // A write may take only part: if 600 of 1000 bytes go out, the next turn sends 400 from offset
    // 600. When a later write fails, -1 is returned although the endpoint may already have the
    // first part.
    while (done < length) {
        const int n = xtlTcpWrite(handle, payload + done, static_cast<int>(length - done));
        if (n <= 0)
            return -1;
        done += static_cast<size_t>(n);
    }
    kvLogDebug("SIGNALRELAY>>>> %d bytes to endpoint connection %d", static_cast<int>(length), handle);
    // The value 3 only adds a log line; the bytes sent are the same for any `extra`.
    if (extra == 3) {
        std::printf("send %d bytes to telnet task \n", static_cast<int>(length));
        std::fflush(stdout);
    }
    return 0;
}
