/*
 * Keeps one TCP connection to the relay server and turns what arrives on it into work for the
 * signal and media relays. Init opens the socket and Connect connects it; the scheduler's
 * connected event then makes OnEvent send the register request, and its read events feed the
 * assembler, whose whole messages go to Parse. Outgoing messages pass through Send, and a failed
 * write or read leads to Reopen. Whoever replaces or closes the socket first takes it out of the
 * state with DetachLocked under m_mutex, then calls Retire with the lock released.
 */
#include "TunnelClient.h"

#include "EndpointAllowList.h"
#include "LocalAddress.h"
#include "MediaRelay.h"
#include "SignalRelay.h"
#include "TunnelMessages.h"
#include "XtlScheduler.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/socket.h>

namespace {

// Twelve characters; the other four bytes of the array are zero, so a full 16-byte field can be
// copied from it.
constexpr char kRegisterField[16] = "talvix-relay";

FramedStream NewAssembler()
{
    // The numbers match the header that PutHeader writes: 5 bytes, with the message length at
    // offset 3.
    return FramedStream(FrameFormat {5, 3, true, tunnel::kMaxMessage});
}

}  // namespace

TunnelClient& TunnelClient::Instance()
{
    static TunnelClient client;
    return client;
}

// The length is bounded by the array, so an address that fills it without a NUL is not read past
// its end.
std::string TunnelClient::ServerIp() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::string(m_server.ip, strnlen(m_server.ip, sizeof(m_server.ip)));
}

int TunnelClient::Socket() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sock;
}

// Returns 0 once connected and -1 otherwise. After failed connect attempts the new socket stays
// installed as Unconnected, so a later Connect or ReRegister can try it again.
int TunnelClient::Init(const char* host, uint16_t port)
{
    char ip[16] = {};
    // When the lookup fails, the host text itself is taken as the address, cut to 15 characters so
    // that the zeroed last byte still ends it. A null host leaves the address empty.
    if (tcspcHostToIp(host, ip) != 0 && host)
        std::strncpy(ip, host, sizeof(ip) - 1);
    int earlier;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only detached here: Retire takes m_mutex itself and may wait for a running connect, so
        // it has to come after this block.
        earlier = DetachLocked();
    }
    if (earlier >= 0)
        Retire(earlier);
    // What an earlier init left (the signal relay's ports, endpoint
    // connections) is closed, not just forgotten: a forgotten socket would
    // keep its port, and the next registration could not start the signal
    // relay again.
    XtlScheduler::Instance().CloseAll();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_server = MakeXtlAddress(ip, port);
        std::memset(m_registerField, 0, sizeof(m_registerField));
        std::memcpy(m_registerField, kRegisterField, sizeof(kRegisterField));
    }
    // OnRegisterResponse ignores answers while this is set. Left set from an earlier registration,
    // it would keep the signal relay, closed above, from being started again.
    m_registered = false;
    CachedLocalHostIp(true);
    EndpointAllowList::Instance().Load(ip);

    const int sock = xtlOpen(0);
    if (sock < 0)
        return -1;
    // The scheduler closes it, once: whichever of a re-registration and a
    // retirement comes first.
    XtlScheduler::Instance().Adopt(sock, this);
    // Holds a socket that a concurrent Reopen installed after the detach above; it is retired once
    // the lock is free.
    int displaced = -1;
    bool stopping;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        stopping = m_stopping;
        if (!stopping) {
            // This init wins over a re-open that ran meanwhile.
            displaced = DetachLocked();
            m_sock = sock;
            m_phase = Phase::Unconnected;
        }
    }
    // After a stop the new socket was never installed, so no other path would close it.
    if (stopping) {
        XtlScheduler::Instance().Close(sock, this);
        return -1;
    }
    if (displaced >= 0)
        Retire(displaced);
    if (!Connect()) {
        std::printf("Network error!!! Please check your network facility first\n");
        std::fflush(stdout);
        return -1;
    }
    return 0;
}

// The caller holds m_mutex and must pass the returned socket, which is still open, to Retire. The
// fresh assembler drops a half-received message, whose bytes would otherwise be put in front of
// the next connection's stream. m_connecting is left alone, because Retire needs it to see that a
// connect is still running.
int TunnelClient::DetachLocked()
{
    const int sock = m_sock;
    m_sock = -1;
    m_phase = Phase::None;
    m_assembler = NewAssembler();
    return sock;
}

// Call without m_mutex, and only with a socket already detached: Connect then sees that it is no
// longer current and makes no further attempt.
int TunnelClient::Retire(int sock)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_connecting == sock) {
            ::shutdown(sock, SHUT_RDWR);  // the connect gives up at once
            // Connect resets m_connecting and notifies when it is done. Closing earlier would let
            // the system give the number to another socket while the connect still uses it.
            m_changed.wait(lock, [&] { return m_connecting != sock; });
        }
    }
    // A send or callback still using it wakes now; the close follows its end.
    // A socket the scheduler closed already (a re-registration that did not
    // keep it) is not closed again: its number may be another socket's now.
    return XtlScheduler::Instance().Close(sock, this);
}

void TunnelClient::Watch(int sock)
{
    // Watched only once connected: an unconnected socket polls as hung up.
    XtlScheduler::Instance().Unregister(sock, XTL_EVENT_READ);
    XtlScheduler::Instance().Unregister(sock, XTL_EVENT_CONNECTED);
    // Both events reach OnEvent through this callback: the connected event sends the register
    // request, the read event fetches data.
    xtlRegister(sock, XTL_EVENT_READ, tcspcTunnelReceiver, nullptr);
    xtlRegister(sock, XTL_EVENT_CONNECTED, tcspcTunnelReceiver, nullptr);
}

// Only a stop ends the pause early. Connect notifies the same condition variable when it finishes,
// and the predicate sends the waiter back to sleep for the time left.
void TunnelClient::PauseUnlessStopped(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

// The flag is not reset by any method here, so the stop is final: later connects return 0, Init
// returns -1 and Reopen installs nothing.
void TunnelClient::RequestStop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // Under the lock the sockets are still ours: the scheduler tells
        // Forget, which waits for it, before it closes one.
        if (m_connecting >= 0)
            ::shutdown(m_connecting, SHUT_RDWR);
        // The two differ when a connect is still running on a socket that was detached meanwhile;
        // when they are the same, one shutdown is enough.
        if (m_sock >= 0 && m_sock != m_connecting)
            ::shutdown(m_sock, SHUT_RDWR);
    }
    m_changed.notify_all();
}

// Claims the socket under the lock, connects without it, then records the outcome under the lock
// again. m_connecting is the claim: while it is set a second caller gets 0 at once, and Retire
// waits before closing.
int TunnelClient::Connect()
{
    int sock;
    XtlAddress server;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping || m_sock < 0 || m_connecting >= 0)
            return 0;  // nothing to connect, or a connect already runs
        if (m_phase == Phase::Connected)
            return 1;
        sock = m_sock;
        server = m_server;
        m_connecting = sock;
        m_phase = Phase::Connecting;
    }
    bool connected = false;
    bool current = true;
    // The state is checked after each attempt. With three failures on a current socket the loop
    // ends and the pause below follows; if the socket is detached during the second attempt, there
    // is no third and no pause.
    for (int attempt = 0; attempt < 3 && !connected && current; ++attempt) {
        connected = xtlConnect(sock, server) == 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        current = m_sock == sock && !m_stopping;
    }
    // A connect that succeeded on a socket detached meanwhile counts as failed, so that socket is
    // not watched.
    connected = connected && current;
    if (connected)
        Watch(sock);  // before the connect ends: a close waits for it
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connecting = -1;
        // The phase belongs to whatever socket is installed now. If another replaced this one
        // during the connect, its phase must not be overwritten.
        if (m_sock == sock)
            m_phase = connected ? Phase::Connected : Phase::Unconnected;
    }
    m_changed.notify_all();
    if (connected)
        return 1;
    if (current)
        PauseUnlessStopped(3000);
    return 0;
}

// Returns 0 when the request was written, which does not mean the server accepted it; the answer
// arrives later in OnRegisterResponse. The field is copied first because Send locks m_mutex itself
// and would deadlock if called with it held.
int TunnelClient::Register()
{
    uint8_t field[sizeof(m_registerField)];
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::memcpy(field, m_registerField, sizeof(field));
    }
    uint8_t message[tunnel::kRegisterRequestSize];
    tunnel::BuildRegisterRequest(field, CachedLocalHostIp(true).c_str(), message);
    tunnel::Trace("TCSPC>>>> register request: ", message, sizeof(message));
    return Send(message, sizeof(message)) ? 0 : -1;
}

// Sends no register request itself. It connects a tunnel that has a socket but no connection, and
// the connected event then leads to Register. The return value is 1 even when that connect failed.
int TunnelClient::ReRegister()
{
    bool unconnected;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        unconnected = m_sock >= 0 && m_phase != Phase::Connected;
    }
    if (unconnected)
        Connect();
    // Asked for under the scheduler's lock: a socket an Init installs
    // meanwhile is either kept or not registered yet.
    XtlScheduler::Instance().UnregisterAllExcept([this] { return KeptSockets(); });
    return 1;
}

// Entries can be -1 when there is no such socket. The tunnel contributes two because a connect may
// still run on a socket that is no longer m_sock. The lock is released before the signal relay is
// asked.
std::vector<int> TunnelClient::KeptSockets() const
{
    std::vector<int> keep;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        keep = {m_sock, m_connecting};
    }
    keep.push_back(SignalRelay::Instance().UdpSocket());
    keep.push_back(SignalRelay::Instance().ListenSocket());
    return keep;
}

// Two failures on one socket, say a write and a read, cost one re-open: the first detaches it, and
// the second no longer finds it in m_sock. Call without m_mutex.
void TunnelClient::Reopen(int failedSock)
{
    bool reopen;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (failedSock < 0 || m_sock != failedSock)
            return;  // closed, or already re-opened by another failure
        DetachLocked();
        if (m_reopens >= kMaxReopens)
            std::fprintf(stderr, "TCSPC>>>> tunnel lost, no re-opens left\n");
        // With a limit of 3, counts 0, 1 and 2 allow a re-open; the fourth loss only retires the
        // socket.
        reopen = !m_stopping && m_reopens < kMaxReopens;
        if (reopen)
            ++m_reopens;
    }
    Retire(failedSock);
    if (!reopen)
        return;
    const int sock = xtlOpen(0);
    if (sock < 0)
        return;
    XtlScheduler::Instance().Adopt(sock, this);
    bool installed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The lock was free while the socket was opened, so an Init may have installed its own by
        // now; that one is kept.
        installed = !m_stopping && m_sock < 0;
        if (installed) {
            m_sock = sock;
            m_phase = Phase::Unconnected;
        }
    }
    if (!installed) {
        XtlScheduler::Instance().Close(sock, this);  // a stop or a new init came first
        return;
    }
    ReRegister();
}

// Must not be called with m_mutex held. A message that fails is not sent again, even when the
// tunnel re-opens.
bool TunnelClient::Send(const uint8_t* message, size_t length)
{
    const int sock = Socket();
    ssize_t written = -1;
    if (sock >= 0) {
        // The tunnel stays open while it is written, even when closed meanwhile.
        XtlSocketUse use(XtlScheduler::Instance(), sock);
        // The number is read again once the use is held: between the first read and the hold the
        // tunnel could have been closed and its number given to another socket.
        if (use && Socket() == sock) {
            std::lock_guard<std::mutex> oneWriter(m_writeMutex);
            written = xtlTcpWrite(sock, message, static_cast<int>(length));
        }
    }
    // A short write is a failure too: the server would take the next message's bytes for the rest
    // of this one, so the connection is replaced.
    if (written == static_cast<ssize_t>(length))
        return true;
    std::fprintf(stderr, "TCSPC>>>> tunnel write failed\n");
    Reopen(sock);
    return false;
}

int TunnelClient::OnEvent(int sock, int kind)
{
    if (kind == XTL_EVENT_CONNECTED)
        return Register();
    if (kind != XTL_EVENT_READ)
        return 0;
    std::vector<std::vector<uint8_t>> messages;
    bool lost = false;
    {
        // The scheduler keeps `sock` open while this callback runs.
        std::lock_guard<std::mutex> lock(m_mutex);
        // An event for a socket already detached is dropped, since the assembler now belongs to
        // its successor.
        if (sock != m_sock)
            return 0;
        // Runs under m_mutex because DetachLocked replaces the assembler; MSG_DONTWAIT keeps the
        // lock from being held while waiting for data.
        const ssize_t n = ::recv(sock, m_assembler.Space(), m_assembler.SpaceSize(), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return 0;
        if (n <= 0) {
            std::fprintf(stderr, n == 0 ? "TCSPC>>>> tunnel closed by the server\n" : "TCSPC>>>> tunnel read error\n");
            lost = true;
        } else if (m_assembler.Commit(static_cast<size_t>(n), [&](const uint8_t* message, size_t length) {
                       // Copied, because the assembler can be replaced once the lock is released
                       // and before the message is handled.
                       messages.emplace_back(message, message + length);
                   }) == FramedStream::Result::BadLength) {
            std::fprintf(stderr, "TCSPC>>>> tunnel message of a bad length\n");
            lost = true;
        }
    }
    // Messages are handled outside the lock: handling may write or re-open.
    for (const auto& message : messages)
        Parse(message.data(), message.size());
    // Comes after the messages already collected have been handled. If handling them re-opened the
    // tunnel, Reopen finds another socket installed and does nothing.
    if (lost)
        Reopen(sock);
    return 0;
}

void TunnelClient::OnRegisterResponse(uint16_t mediaPort, uint16_t controlPort, uint16_t result)
{
    // The exchange lets only the first accepted answer through, so the one that follows a re-open
    // does not start the relays again. Init and ClearRegistered make the next answer count.
    if (result != 1 || m_registered.exchange(true))
        return;
    std::fprintf(stderr, "register successfully\n");
    m_mediaPort = mediaPort;
    m_controlPort = controlPort;
    EndpointAllowList::Instance().Load(ServerIp());
    SignalRelay::Instance().Start(CachedLocalHostIp());
    MediaRelay::Instance().StartThread();
    // Loaded once, so the pointer tested is the pointer called even if another thread changes it
    // in between.
    if (auto callback = m_registerCallback.load())
        callback();
}

// Decoded payloads point into the message, so it must stay valid until this returns. Messages that
// decode to None are dropped.
int TunnelClient::Parse(const uint8_t* message, size_t length)
{
    const tunnel::Incoming in = tunnel::DecodeIncoming(message, length);
    switch (in.kind) {
    case tunnel::Incoming::TcpSignal:
        SignalRelay::Instance().SendTcpToEndpoint(in.handle, in.payload, in.payloadLength, in.extra);
        break;
    case tunnel::Incoming::UdpSignal:
        SignalRelay::Instance().SendUdpToEndpoint(MakeXtlAddress(in.ip.c_str(), in.port), in.payload,
                                                  in.payloadLength);
        break;
    case tunnel::Incoming::RegisterResponse:
        OnRegisterResponse(in.mediaPort, in.controlPort, in.result);
        break;
    case tunnel::Incoming::CreateRequest:
        CreateTcpConn(MakeXtlAddress(in.ip.c_str(), in.port), in.proxyId);
        break;
    case tunnel::Incoming::CloseRequest:
        // The number comes from the server and could equal the tunnel's or another socket's, so
        // only connections the signal relay holds are closed. Other requests get no answer.
        if (SignalRelay::Instance().Owns(in.handle))
            CloseTcpConn(in.handle);
        break;
    case tunnel::Incoming::MediaNat:
        MediaRelay::Instance().Nat(in.value, in.callMode);
        break;
    case tunnel::Incoming::None:
        break;
    }
    return 0;
}

// Each outcome is answered with a create response that carries the proxy id back: result 1 when
// connected, 0 when the endpoint is not allowed, the socket cannot be opened or the connect fails.
int TunnelClient::CreateTcpConn(const XtlAddress& endpoint, uint16_t proxyId)
{
    const std::string ip(endpoint.ip, strnlen(endpoint.ip, sizeof(endpoint.ip)));
    if (!EndpointAllowList::Instance().Check(ip, endpoint.port, "TCP connection")) {
        uint8_t message[tunnel::kCreateResponseSize];
        tunnel::BuildCreateResponse(CachedLocalHostIp().c_str(), 0, 0, proxyId, 0, message);
        return Send(message, sizeof(message)) ? 0 : -1;
    }
    const int sock = xtlOpen(0);
    if (sock < 0)
        return CreateTcpConnResponse(-1, proxyId, 0);
    if (xtlConnect(sock, endpoint) != 0) {
        // Answered before the close, because the response reads the local address from the socket.
        const int rc = CreateTcpConnResponse(sock, proxyId, 0);
        xtlClose(sock);
        return rc;
    }
    // Added before the answer goes out: once the server sees result 1 it may send signals or a
    // close for this handle.
    SignalRelay::Instance().AddConnection(sock, SignalRelay::FramingForPort(endpoint.port));
    return CreateTcpConnResponse(sock, proxyId, 1);
}

int TunnelClient::CreateTcpConnResponse(int sock, uint16_t proxyId, uint16_t result)
{
    XtlAddress local {};
    if (sock >= 0)
        xtlGetSockAddr(sock, &local);
    if (local.ip[0] == '\0')
        std::strncpy(local.ip, CachedLocalHostIp().c_str(), sizeof(local.ip) - 1);
    uint8_t message[tunnel::kCreateResponseSize];
    // A missing socket is reported as handle 0, which CloseTcpConn refuses.
    tunnel::BuildCreateResponse(local.ip, local.port, static_cast<uint16_t>(sock < 0 ? 0 : sock & 0xffff), proxyId,
                                result, message);
    return Send(message, sizeof(message)) ? 0 : -1;
}

int TunnelClient::CloseTcpConn(int handle)
{
    if (handle < 1)
        return -1;
    std::printf("TCSPC>>>>begin to close tcp connection\n");
    std::fflush(stdout);
    xtlDump();
    xtlUnregister(handle, -1);
    std::printf("TCSPC>>>>end of close tcp connection\n");
    std::fflush(stdout);
    xtlDump();
    // The result describes the scheduler's whole list, not this handle: 1 while an entry is left,
    // 0 when the list is empty.
    const bool listNotEmpty = XtlScheduler::Instance().Head() != nullptr;
    return CloseTcpConnResponse(static_cast<uint16_t>(handle), listNotEmpty ? 1 : 0);
}

int TunnelClient::CloseTcpConnResponse(uint16_t handle, uint16_t result)
{
    uint8_t message[tunnel::kCloseResponseSize];
    tunnel::BuildCloseResponse(handle, result, message);
    return Send(message, sizeof(message)) ? 0 : -1;
}

// Returns the callback just stored, not the one it replaces. A callback set after registration is
// not called for that registration.
void (*TunnelClient::SetRegisterCallback(void (*callback)()))()
{
    m_registerCallback = callback;
    return callback;
}

// Detaching first makes this a deliberate end: a read event or failed write on the old socket no
// longer matches m_sock, so no re-open follows. Returns 0 when there was no socket.
int TunnelClient::CloseSocket()
{
    int sock;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sock = DetachLocked();
    }
    return sock < 0 ? 0 : Retire(sock);
}

// Runs under the scheduler's lock, so it must not call back into the scheduler. The assembler
// needs no reset here, because Init and Reopen both go through DetachLocked before they install a
// socket.
void TunnelClient::Forget(int sock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_sock == sock) {
        m_sock = -1;
        m_phase = Phase::None;
    }
}
