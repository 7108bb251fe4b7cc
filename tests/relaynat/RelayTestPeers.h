#pragma once
// The relay library's peers in the tests: a relay server at 127.0.0.2 (tunnel,
// media and control ports) and plain sockets for endpoint stubs at 127.0.0.1,
// with the library itself loaded by absolute path.
#include <cstdint>
#include <string>
#include <vector>

#include "wait_limits.h"

using Bytes = std::vector<uint8_t>;

constexpr const char* kServerIp = "127.0.0.2";
constexpr const char* kEndpointIp = "127.0.0.1";
constexpr uint16_t kTunnelPort = 7000;
constexpr uint16_t kServerMediaPort = 7001;
constexpr uint16_t kServerControlPort = 7002;

/// An owned descriptor.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd = -1);

private:
    int m_fd;
};

Fd TcpListen(const char* ip, uint16_t port);
Fd UdpBind(const char* ip, uint16_t port);
/// Connects from `fromIp` when given (any address of the loopback).
Fd TcpConnect(const char* ip, uint16_t port, const char* fromIp = nullptr);
/// Accepts one connection within `ms`; an empty Fd when none came.
Fd AcceptWithin(int listener, int ms);
bool WaitReadable(int fd, int ms);
/// One datagram within `ms` (empty when none) and its sender's port.
Bytes ReceiveDatagram(int fd, int ms, uint16_t* fromPort = nullptr, std::string* fromIp = nullptr);
void SendDatagram(int fd, const Bytes& data, const char* ip, uint16_t port);
/// Exactly `size` bytes within `ms`; fewer when the peer closed or time ran out.
Bytes ReadExactly(int fd, size_t size, int ms);
void WriteAll(int fd, const Bytes& data);
/// Whether a UDP socket is bound to local `port` (from /proc/net/udp).
bool UdpPortBound(uint16_t port);
/// Whether a TCP socket listens on local `port` (from /proc/net/tcp).
bool TcpPortListening(uint16_t port);
/// Waits up to `ms` for `condition`, looking every few milliseconds.
template <typename F>
bool WaitFor(F condition, int ms = talvix::test::kSlowWaitMs);
bool WaitForImpl(bool (*probe)(void*), void* context, int ms);
template <typename F>
bool WaitFor(F condition, int ms)
{
    return WaitForImpl([](void* c) { return (*static_cast<F*>(c))(); }, &condition, ms);
}

/// Builders of what the relay server sends.
Bytes Header(uint8_t type, uint8_t subtype, uint8_t extra, uint16_t length);
Bytes IpText(const std::string& ip);
void Append16(Bytes* out, uint16_t value);
uint16_t Get16(const Bytes& in, size_t at);
std::string IpAt(const Bytes& in, size_t at);
Bytes RegisterResponse(uint16_t mediaPort, uint16_t controlPort, uint16_t result);
Bytes CreateRequest(const std::string& ip, uint16_t port, uint16_t proxyId);
Bytes CloseRequest(uint16_t handle);
Bytes MediaNatRequest(uint16_t value, uint16_t callMode);
Bytes TcpSignal(const std::string& ip, uint16_t port, uint16_t handle, const Bytes& payload);
Bytes UdpSignal(const std::string& ip, uint16_t port, const Bytes& payload);
Bytes MediaPrefixed(const std::string& ip, uint16_t port, const Bytes& payload);

/// The relay server's side: a tunnel listener and the media and control sockets.
class RelayServer {
public:
    RelayServer();
    /// The next tunnel connection within `ms`; false when none came.
    bool Accept(int ms = talvix::test::kSlowWaitMs);
    /// One whole tunnel message within `ms`; empty when the tunnel closed or
    /// time ran out.
    Bytes ReadMessage(int ms = talvix::test::kSlowWaitMs);
    void Send(const Bytes& message);
    void CloseTunnel() { m_tunnel.Reset(); }
    int Tunnel() const { return m_tunnel.Get(); }
    int Listener() const { return m_listener.Get(); }
    int Media() const { return m_media.Get(); }
    int Control() const { return m_control.Get(); }

private:
    Fd m_listener;
    Fd m_tunnel;
    Fd m_media;
    Fd m_control;
};

/// The loaded librelaynat.so and the exports the tests call.
struct RelayLibrary {
    RelayLibrary();
    ~RelayLibrary();
    RelayLibrary(const RelayLibrary&) = delete;
    RelayLibrary& operator=(const RelayLibrary&) = delete;
    void* Symbol(const char* name) const;

    void* handle = nullptr;
    int (*tcspcInit)(const char*, uint16_t) = nullptr;
    int (*isRegistered)() = nullptr;
    void (*(*RegisterCallback)(void (*)()))() = nullptr;
    int (*mrStartMediaProbe)(unsigned) = nullptr;
};

/// Threads of this process now.
int ThreadCount();
