/*
 * Plays the far side of the relay protocol over loopback sockets. Fd owns each descriptor, the
 * socket helpers wait with a time limit, and the builders lay out messages byte by byte on top of
 * Header, IpText and Append16. RelayServer joins these: it binds its ports when constructed, and
 * Accept has to succeed before ReadMessage or Send has a tunnel to work on. RelayLibrary loads the
 * library under test and looks up its exports. The remaining helpers poll for a condition or read
 * the process and port state from /proc.
 */
#include "RelayTestPeers.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

sockaddr_in Address(const char* ip, uint16_t port)
{
    sockaddr_in in {};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    ::inet_pton(AF_INET, ip, &in.sin_addr);
    return in;
}

// Scans one of the kernel's IPv4 socket tables, whose addresses, ports and states are hexadecimal:
// port 7000 appears as 1B58. State 0x0A is a listening TCP socket. The local address is not
// compared, and a table that cannot be opened counts as "not found".
bool PortInTable(const char* table, uint16_t port, bool listening)
{
    std::ifstream in(table);
    std::string line;
    // The first line holds column titles.
    std::getline(in, line);
    while (std::getline(in, line)) {
        unsigned slot = 0, localIp = 0, localPort = 0, remoteIp = 0, remotePort = 0, state = 0;
        if (std::sscanf(line.c_str(), " %u: %x:%x %x:%x %x", &slot, &localIp, &localPort, &remoteIp, &remotePort,
                        &state) == 6 &&
            localPort == port && (!listening || state == 0x0A))
            return true;
    }
    return false;
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept
{
    // Without this check a self-move would close the descriptor and then forget it.
    if (this != &other) {
        Reset(other.m_fd);
        // The source gives up the descriptor, so only one object closes it.
        other.m_fd = -1;
    }
    return *this;
}

void Fd::Reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

Fd TcpListen(const char* ip, uint16_t port)
{
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Lets the port be bound again while connections of an earlier test still linger in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    const sockaddr_in in = Address(ip, port);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&in), sizeof(in)) != 0 || ::listen(fd.Get(), 16) != 0)
        throw std::runtime_error("listen on " + std::string(ip) + ":" + std::to_string(port) + " failed");
    return fd;
}

Fd UdpBind(const char* ip, uint16_t port)
{
    Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const sockaddr_in in = Address(ip, port);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&in), sizeof(in)) != 0)
        throw std::runtime_error("bind to " + std::string(ip) + ":" + std::to_string(port) + " failed");
    return fd;
}

Fd TcpConnect(const char* ip, uint16_t port, const char* fromIp)
{
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fromIp) {
        // Port 0 leaves the choice of source port to the kernel; only the address is fixed.
        const sockaddr_in from = Address(fromIp, 0);
        if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&from), sizeof(from)) != 0)
            return Fd();
    }
    const sockaddr_in in = Address(ip, port);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&in), sizeof(in)) != 0)
        return Fd();
    // Small writes go out at once instead of waiting to be merged with later ones.
    const int on = 1;
    ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    return fd;
}

bool WaitReadable(int fd, int ms)
{
    pollfd p {fd, POLLIN, 0};
    // A hangup or socket error also counts as readable, and the read that follows reports it. A
    // negative descriptor is ignored by poll, so the call just runs into the timeout.
    return ::poll(&p, 1, ms) == 1;
}

Fd AcceptWithin(int listener, int ms)
{
    if (!WaitReadable(listener, ms))
        return Fd();
    return Fd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}

// An empty result means a timeout, an error or an empty datagram; the sender outputs are left
// untouched in the first two cases. Anything beyond 4096 bytes of a datagram is cut off.
Bytes ReceiveDatagram(int fd, int ms, uint16_t* fromPort, std::string* fromIp)
{
    if (!WaitReadable(fd, ms))
        return Bytes();
    uint8_t buffer[4096];
    sockaddr_in from {};
    socklen_t len = sizeof(from);
    const ssize_t n = ::recvfrom(fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0)
        return Bytes();
    if (fromPort)
        *fromPort = ntohs(from.sin_port);
    if (fromIp) {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof(text));
        *fromIp = text;
    }
    return Bytes(buffer, buffer + n);
}

void SendDatagram(int fd, const Bytes& data, const char* ip, uint16_t port)
{
    const sockaddr_in to = Address(ip, port);
    ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
}

Bytes ReadExactly(int fd, size_t size, int ms)
{
    Bytes out;
    // One deadline covers all the pieces: with 1000 ms and a first piece after 300, the next wait
    // is at most 700.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (out.size() < size) {
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0 || !WaitReadable(fd, left))
            break;
        uint8_t buffer[4096];
        // Never asks for more than is still missing, so bytes of the next message stay in the
        // socket.
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof(buffer), size - out.size()), 0);
        if (n <= 0)
            break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

void WriteAll(int fd, const Bytes& data)
{
    size_t done = 0;
    while (done < data.size()) {
        // A closed peer gives an error here instead of a SIGPIPE that would end the test process.
        // The function then returns without reporting it.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

bool UdpPortBound(uint16_t port)
{
    return PortInTable("/proc/net/udp", port, false);
}

bool TcpPortListening(uint16_t port)
{
    return PortInTable("/proc/net/tcp", port, true);
}

bool WaitForImpl(bool (*probe)(void*), void* context, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The probe runs before the clock is looked at, so even a wait of 0 ms tests the condition
    // once.
    while (!probe(context)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Five bytes, with the length big-endian in the last two. That length counts the whole message,
// header included.
Bytes Header(uint8_t type, uint8_t subtype, uint8_t extra, uint16_t length)
{
    return Bytes {type, subtype, extra, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
}

// A fixed field of 16 bytes padded with zeros. At most 15 are copied, so a terminating zero
// remains.
Bytes IpText(const std::string& ip)
{
    Bytes out(16, 0);
    std::memcpy(out.data(), ip.data(), std::min<size_t>(ip.size(), 15));
    return out;
}

void Append16(Bytes* out, uint16_t value)
{
    out->push_back(static_cast<uint8_t>(value >> 8));
    out->push_back(static_cast<uint8_t>(value));
}

uint16_t Get16(const Bytes& in, size_t at)
{
    // Reading past the end gives 0, so a short message fails a comparison rather than the process.
    return at + 1 < in.size() ? static_cast<uint16_t>(in[at] << 8 | in[at + 1]) : 0;
}

std::string IpAt(const Bytes& in, size_t at)
{
    if (in.size() < at + 16)
        return std::string();
    // The bounded length search stops after 16 bytes even if the field has no terminating zero.
    return std::string(reinterpret_cast<const char*>(in.data() + at), strnlen(reinterpret_cast<const char*>(in.data() + at), 16));
}

Bytes RegisterResponse(uint16_t mediaPort, uint16_t controlPort, uint16_t result)
{
    // 5 header bytes and three 16-bit values make 11.
    Bytes out = Header(1, 2, 0, 11);
    Append16(&out, mediaPort);
    Append16(&out, controlPort);
    Append16(&out, result);
    return out;
}

Bytes CreateRequest(const std::string& ip, uint16_t port, uint16_t proxyId)
{
    // 5 + 16 for the address + 2 + 2 = 25.
    Bytes out = Header(1, 3, 0, 25);
    const Bytes text = IpText(ip);
    out.insert(out.end(), text.begin(), text.end());
    Append16(&out, port);
    Append16(&out, proxyId);
    return out;
}

Bytes CloseRequest(uint16_t handle)
{
    Bytes out = Header(1, 4, 0, 7);
    Append16(&out, handle);
    return out;
}

Bytes MediaNatRequest(uint16_t value, uint16_t callMode)
{
    Bytes out = Header(1, 5, 0, 9);
    Append16(&out, value);
    Append16(&out, callMode);
    return out;
}

Bytes TcpSignal(const std::string& ip, uint16_t port, uint16_t handle, const Bytes& payload)
{
    // The fixed part is 25 bytes, so a payload of 10 gives a length of 35.
    Bytes out = Header(0, 1, 2, static_cast<uint16_t>(25 + payload.size()));
    const Bytes text = IpText(ip);
    out.insert(out.end(), text.begin(), text.end());
    Append16(&out, port);
    Append16(&out, handle);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes UdpSignal(const std::string& ip, uint16_t port, const Bytes& payload)
{
    // Carries no handle, hence 23 fixed bytes instead of 25.
    Bytes out = Header(0, 0, 0, static_cast<uint16_t>(23 + payload.size()));
    const Bytes text = IpText(ip);
    out.insert(out.end(), text.begin(), text.end());
    Append16(&out, port);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes MediaPrefixed(const std::string& ip, uint16_t port, const Bytes& payload)
{
    // No header and no length here: 18 bytes of address and port, then the payload.
    Bytes out = IpText(ip);
    Append16(&out, port);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

RelayServer::RelayServer()
    : m_listener(TcpListen(kServerIp, kTunnelPort)),
      m_media(UdpBind(kServerIp, kServerMediaPort)),
      m_control(UdpBind(kServerIp, kServerControlPort))
{
}

bool RelayServer::Accept(int ms)
{
    // The assignment closes the previous tunnel, even when no new connection came.
    m_tunnel = AcceptWithin(m_listener.Get(), ms);
    return m_tunnel.Get() >= 0;
}

// Reads the header first to learn the length, then the rest. Each of the two reads may take the
// full `ms`, and a body that stops early is returned as far as it came.
Bytes RelayServer::ReadMessage(int ms)
{
    Bytes header = ReadExactly(m_tunnel.Get(), 5, ms);
    if (header.size() < 5)
        return Bytes();
    const uint16_t length = Get16(header, 3);
    // A length below the header's own size would wrap around in the subtraction below.
    if (length < 5)
        return header;
    const Bytes rest = ReadExactly(m_tunnel.Get(), length - 5u, ms);
    header.insert(header.end(), rest.begin(), rest.end());
    return header;
}

void RelayServer::Send(const Bytes& message)
{
    WriteAll(m_tunnel.Get(), message);
}

RelayLibrary::RelayLibrary()
{
    // Binding all symbols now makes an unresolved one fail here rather than in the middle of a
    // test.
    handle = ::dlopen(RELAYNAT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(::dlerror());
    tcspcInit = reinterpret_cast<decltype(tcspcInit)>(Symbol("tcspcInit"));
    isRegistered = reinterpret_cast<decltype(isRegistered)>(Symbol("isRegistered"));
    RegisterCallback = reinterpret_cast<decltype(RegisterCallback)>(Symbol("RegisterCallback"));
    mrStartMediaProbe = reinterpret_cast<decltype(mrStartMediaProbe)>(Symbol("mrStartMediaProbe"));
}

RelayLibrary::~RelayLibrary()
{
    if (handle)
        ::dlclose(handle);
}

void* RelayLibrary::Symbol(const char* name) const
{
    void* symbol = ::dlsym(handle, name);
    // A missing export throws by name, so no function pointer is left null for a test to call.
    if (!symbol)
        throw std::runtime_error(std::string("missing export ") + name);
    return symbol;
}

int ThreadCount()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        // Each thread has an entry named by its number; the test on the first character leaves out
        // "." and "..".
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        ::closedir(dir);
    }
    return count;
}
