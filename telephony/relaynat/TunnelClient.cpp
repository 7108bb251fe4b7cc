#include "TunnelClient.h"

#include "EndpointAllowList.h"
#include "KvUtils.h"
#include "LocalAddress.h"
#include "MediaRelay.h"
#include "SignalRelay.h"
#include "TunnelMessages.h"
#include "XtlScheduler.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <netdb.h>
#include <sys/socket.h>

namespace {

constexpr const char* kTraceHandle = "relaynat";
constexpr int kTraceLevel = 7;
constexpr char kRegisterField[16] = "talvix-relay";

void TraceMessage(const char* what, const uint8_t* message, size_t length)
{
    std::string text = what;
    char byte[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof(byte), "%02x ", message[i]);
        text += byte;
    }
    KVTrace(kTraceHandle, kTraceLevel, text.c_str());
}

}  // namespace

TunnelClient& TunnelClient::Instance()
{
    static TunnelClient client;
    return client;
}

std::string TunnelClient::ServerIp() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::string(m_server.ip, strnlen(m_server.ip, sizeof(m_server.ip)));
}

int TunnelClient::Init(const char* host, uint16_t port)
{
    char ip[16] = {};
    if (tcspcHostToIp(host, ip) != 0 && host)
        std::strncpy(ip, host, sizeof(ip) - 1);
    {
        std::lock_guard<std::recursive_mutex> schedulerLock(XtlScheduler::Instance().Lock());
        // What an earlier init left (the tunnel, the signal relay's ports,
        // endpoint connections) is closed, not just forgotten: a forgotten
        // socket would keep its port, and the next registration could not
        // start the signal relay again.
        XtlScheduler::Instance().CloseAll();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_server = MakeXtlAddress(ip, port);
        std::memset(m_registerField, 0, sizeof(m_registerField));
        std::memcpy(m_registerField, kRegisterField, sizeof(kRegisterField));
        // A tunnel of an earlier init, no longer watched after the list was emptied.
        const int old = m_sock.exchange(-1);
        if (old >= 0)
            xtlClose(old);
        m_assembler = FramedStream(FrameFormat {5, 3, true, tunnel::kMaxMessage});
    }
    m_registered = false;
    CachedLocalHostIp(true);
    EndpointAllowList::Instance().Load(ip);

    const int sock = xtlOpen(0);
    if (sock < 0)
        return -1;
    m_sock = sock;
    if (!Connect()) {
        std::printf("Network error!!! Please check your network facility first\n");
        std::fflush(stdout);
        return -1;
    }
    return 0;
}

void TunnelClient::Watch(int sock)
{
    // Watched only once connected: an unconnected socket polls as hung up.
    std::lock_guard<std::recursive_mutex> lock(XtlScheduler::Instance().Lock());
    XtlScheduler::Instance().Unregister(sock, XTL_EVENT_READ);
    XtlScheduler::Instance().Unregister(sock, XTL_EVENT_CONNECTED);
    xtlRegister(sock, XTL_EVENT_READ, tcspcTunnelReceiver, nullptr);
    xtlRegister(sock, XTL_EVENT_CONNECTED, tcspcTunnelReceiver, nullptr);
}

bool TunnelClient::PauseInterrupted(int ms)
{
    std::unique_lock<std::mutex> lock(m_stopMutex);
    return m_stopWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void TunnelClient::RequestStop()
{
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopWake.notify_all();
}

int TunnelClient::Connect()
{
    const int sock = m_sock.load();
    if (sock < 0)
        return 0;
    XtlAddress server;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        server = m_server;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (xtlConnect(sock, server) == 0) {
            Watch(sock);
            return 1;
        }
    }
    PauseInterrupted(3000);
    return 0;
}

int TunnelClient::Register()
{
    uint8_t message[tunnel::kRegisterRequestSize];
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        tunnel::BuildRegisterRequest(m_registerField, CachedLocalHostIp(true).c_str(), message);
    }
    TraceMessage("TCSPC>>>> register request: ", message, sizeof(message));
    return Send(message, sizeof(message)) ? 0 : -1;
}

int TunnelClient::ReRegister()
{
    const int sock = m_sock.load();
    XtlAddress peer {};
    if (sock >= 0 && xtlGetRemoteAddr(sock, &peer).port == 0)
        Connect();
    const int keep[] = {m_sock.load(), SignalRelay::Instance().UdpSocket(), SignalRelay::Instance().ListenSocket()};
    xtlUnregisterAllExcept(keep, 3);
    return 1;
}

void TunnelClient::Reopen(int failedSock)
{
    std::lock_guard<std::recursive_mutex> schedulerLock(XtlScheduler::Instance().Lock());
    if (failedSock < 0 || m_sock.load() != failedSock)
        return;  // already re-opened by another failure
    if (XtlScheduler::Instance().IsRegistered(failedSock))
        xtlUnregister(failedSock, -1);
    else
        xtlClose(failedSock);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sock = -1;
        m_assembler = FramedStream(FrameFormat {5, 3, true, tunnel::kMaxMessage});
        if (m_reopens >= kMaxReopens) {
            std::fprintf(stderr, "TCSPC>>>> tunnel lost, no re-opens left\n");
            return;
        }
        ++m_reopens;
    }
    const int sock = xtlOpen(0);
    if (sock < 0)
        return;
    m_sock = sock;
    ReRegister();
}

bool TunnelClient::Send(const uint8_t* message, size_t length)
{
    int sock;
    ssize_t written = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sock = m_sock.load();
        if (sock >= 0)
            written = xtlTcpWrite(sock, message, static_cast<int>(length));
    }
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
    if (kind != XTL_EVENT_READ || sock != m_sock.load())
        return 0;
    std::vector<std::vector<uint8_t>> messages;
    bool lost = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const ssize_t n = ::recv(sock, m_assembler.Space(), m_assembler.SpaceSize(), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return 0;
        if (n <= 0) {
            std::fprintf(stderr, n == 0 ? "TCSPC>>>> tunnel closed by the server\n" : "TCSPC>>>> tunnel read error\n");
            lost = true;
        } else if (m_assembler.Commit(static_cast<size_t>(n), [&](const uint8_t* message, size_t length) {
                       messages.emplace_back(message, message + length);
                   }) == FramedStream::Result::BadLength) {
            std::fprintf(stderr, "TCSPC>>>> tunnel message of a bad length\n");
            lost = true;
        }
    }
    // Messages are handled outside the lock: handling may write or re-open.
    for (const auto& message : messages)
        Parse(message.data(), message.size());
    if (lost)
        Reopen(sock);
    return 0;
}

void TunnelClient::OnRegisterResponse(uint16_t mediaPort, uint16_t controlPort, uint16_t result)
{
    if (result != 1 || m_registered.exchange(true))
        return;
    std::fprintf(stderr, "register successfully\n");
    m_mediaPort = mediaPort;
    m_controlPort = controlPort;
    EndpointAllowList::Instance().Load(ServerIp());
    SignalRelay::Instance().Start(CachedLocalHostIp());
    MediaRelay::Instance().StartThread();
    if (auto callback = m_registerCallback.load())
        callback();
}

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
        const int rc = CreateTcpConnResponse(sock, proxyId, 0);
        xtlClose(sock);
        return rc;
    }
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
    const bool listNotEmpty = XtlScheduler::Instance().Head() != nullptr;
    return CloseTcpConnResponse(static_cast<uint16_t>(handle), listNotEmpty ? 1 : 0);
}

int TunnelClient::CloseTcpConnResponse(uint16_t handle, uint16_t result)
{
    uint8_t message[tunnel::kCloseResponseSize];
    tunnel::BuildCloseResponse(handle, result, message);
    return Send(message, sizeof(message)) ? 0 : -1;
}

void (*TunnelClient::SetRegisterCallback(void (*callback)()))()
{
    m_registerCallback = callback;
    return callback;
}

int TunnelClient::CloseSocket()
{
    std::lock_guard<std::recursive_mutex> schedulerLock(XtlScheduler::Instance().Lock());
    const int sock = m_sock.load();
    if (sock < 0)
        return 0;
    XtlScheduler::Instance().Unregister(sock, XTL_EVENT_READ);
    XtlScheduler::Instance().Unregister(sock, XTL_EVENT_CONNECTED);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sock = -1;
    return xtlClose(sock);
}

void TunnelClient::Forget(int sock)
{
    int expected = sock;
    m_sock.compare_exchange_strong(expected, -1);
}

// Exports.

extern "C" int tcspcInit(const char* host, uint16_t port)
{
    return TunnelClient::Instance().Init(host, port);
}

extern "C" int tcspcConnect()
{
    return TunnelClient::Instance().Connect();
}

extern "C" int tcspcRegister()
{
    return TunnelClient::Instance().Register();
}

extern "C" int tcspcReRegister()
{
    return TunnelClient::Instance().ReRegister();
}

extern "C" int tcspcTunnelReceiver(int sock, int kind)
{
    return TunnelClient::Instance().OnEvent(sock, kind);
}

extern "C" int tcspcParserMsg(const uint8_t* message, int length)
{
    return length < 0 ? 0 : TunnelClient::Instance().Parse(message, static_cast<size_t>(length));
}

extern "C" int tcspcDeliverMsg(const uint8_t* message, int length)
{
    if (message && length > 0)
        TunnelClient::Instance().Send(message, static_cast<size_t>(length));
    return 0;
}

extern "C" int tcspcBuildTcpSigMsg(XtlAddress endpoint, uint16_t handle, const uint8_t* payload, uint8_t* out,
                                   int* length)
{
    if (!out || !length || *length < 0)
        return 0;
    *length = static_cast<int>(tunnel::BuildTcpSignal(endpoint, handle, payload, static_cast<size_t>(*length), out));
    return *length;
}

extern "C" int tcspcBuildUdpSigMsg(XtlAddress endpoint, const uint8_t* payload, uint8_t* out, int* length)
{
    if (!out || !length || *length < 0)
        return 0;
    *length = static_cast<int>(tunnel::BuildUdpSignal(endpoint, payload, static_cast<size_t>(*length), out));
    return *length;
}

extern "C" int tcspcNotifyTcpSigTunnelIn(XtlAddress endpoint, uint16_t handle, const uint8_t* data, int length)
{
    uint8_t message[tunnel::kMaxMessage];
    const size_t total = length < 0 ? 0 : tunnel::BuildTcpSignal(endpoint, handle, data, static_cast<size_t>(length), message);
    if (total == 0)
        return 0;
    TraceMessage("TCSPC>>>> tcp signal: ", message, total);
    return tcspcDeliverMsg(message, static_cast<int>(total));
}

extern "C" int tcspcNotifyUdpSigTunnelIn(XtlAddress endpoint, const uint8_t* data, int length)
{
    uint8_t message[tunnel::kMaxMessage];
    const size_t total = length < 0 ? 0 : tunnel::BuildUdpSignal(endpoint, data, static_cast<size_t>(length), message);
    if (total == 0)
        return 0;
    TraceMessage("TCSPC>>>> udp signal: ", message, total);
    return tcspcDeliverMsg(message, static_cast<int>(total));
}

extern "C" int tcspcCreateTcpConn(XtlAddress endpoint, uint16_t proxyId)
{
    return TunnelClient::Instance().CreateTcpConn(endpoint, proxyId);
}

extern "C" int tcspcCreateTcpConnResponse(int sock, uint16_t proxyId, uint16_t result)
{
    return TunnelClient::Instance().CreateTcpConnResponse(sock, proxyId, result);
}

extern "C" int tcspcCloseTcpConn(int handle)
{
    return TunnelClient::Instance().CloseTcpConn(handle);
}

extern "C" int tcspcCloseTcpConnResponse(uint16_t handle, uint16_t result)
{
    return TunnelClient::Instance().CloseTcpConnResponse(handle, result);
}

extern "C" int tcspcHostToIp(const char* host, char* ipText)
{
    if (!host || !ipText)
        return -1;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &result) != 0 || !result)
        return -1;
    FormatIpText(reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr, ipText, 16);
    ::freeaddrinfo(result);
    return 0;
}

extern "C" int isRegistered()
{
    return TunnelClient::Instance().IsRegistered() ? 1 : 0;
}

extern "C" RelayRegisterCallback RegisterCallback(RelayRegisterCallback callback)
{
    return TunnelClient::Instance().SetRegisterCallback(callback);
}

extern "C" int closeTunnelSocket()
{
    return TunnelClient::Instance().CloseSocket();
}
