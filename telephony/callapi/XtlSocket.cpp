// Socket layer over BSD sockets. Built without XTL_DIAGNOSTICS it is silent.
#include "XtlSocket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#ifdef XTL_DIAGNOSTICS
#define XTL_DIAG(...) std::fprintf(stderr, __VA_ARGS__)
#else
// Arguments vanish in the silent build, so they must not have side effects the code needs.
#define XTL_DIAG(...) ((void)0)
#endif

namespace {

// False when the text is not a dotted IPv4 address; host names are not resolved.
bool ToSockaddr(const XtlAddress& address, sockaddr_in* out)
{
    std::memset(out, 0, sizeof(*out));
    out->sin_family = AF_INET;
    out->sin_port = htons(address.port);
    // One byte longer than the field, so text that fills all 16 bytes without a NUL still ends.
    char ip[sizeof(address.ip) + 1] = {};
    std::memcpy(ip, address.ip, sizeof(address.ip));
    if (std::strcmp(ip, "0") == 0 || ip[0] == '\0') {
        out->sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    return ::inet_pton(AF_INET, ip, &out->sin_addr) == 1;
}

XtlAddress FromSockaddr(const sockaddr_in& in)
{
    XtlAddress address {};
    FormatIpText(in.sin_addr.s_addr, address.ip, sizeof(address.ip));
    address.port = ntohs(in.sin_port);
    return address;
}

}  // namespace

XtlAddress MakeXtlAddress(const char* ip, uint16_t port)
{
    XtlAddress address {};
    // A null `ip` leaves the text empty, which ToSockaddr takes as any address. The zeroed struct
    // and the size less one keep the text NUL-terminated.
    if (ip)
        std::strncpy(address.ip, ip, sizeof(address.ip) - 1);
    address.port = port;
    return address;
}

void FormatIpText(uint32_t address, char* text, size_t size)
{
    if (!text || size == 0)
        return;
    std::memset(text, 0, size);
    // Written by hand: this runs for every datagram the relays receive.
    const auto* b = reinterpret_cast<const uint8_t*>(&address);
    char out[16];
    size_t n = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            out[n++] = '.';
        const unsigned v = b[i];
        // No leading zeros: 105 gives '1', then 105 / 10 % 10 = '0', then '5', while 7 gives just
        // '7'.
        if (v >= 100)
            out[n++] = static_cast<char>('0' + v / 100);
        if (v >= 10)
            out[n++] = static_cast<char>('0' + v / 10 % 10);
        out[n++] = static_cast<char>('0' + v % 10);
    }
    // `out` has no NUL; the memset above supplies it. A text buffer too small gets the first size
    // - 1 characters.
    std::memcpy(text, out, n < size ? n : size - 1);
}

#ifdef XTL_WITH_SCHEDULER
void XtlEmptyRegistrationList();  // the scheduler's list, in the library that has one
#endif

int xtlInitialize()
{
#ifdef XTL_WITH_SCHEDULER
    XtlEmptyRegistrationList();
#endif
    return 0;
}

int xtlOpen(int udp)
{
    // Setting close-on-exec in the same call leaves no moment in which a program started by
    // another thread could inherit the socket.
    const int sock = ::socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        XTL_DIAG(udp ? "socket\n" : "socket\n ");
        return -1;
    }
    if (udp) {
        xtlSetSocketBuff(sock, 8192, 8192);
        return sock;
    }
    const int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
    // Sends small writes at once instead of holding them back to be joined. Option failures here
    // do not fail the open.
    xtlSetTcpNoDelay(sock, 1);
    xtlSetSocketBuff(sock, 8192, 4096);
    XTL_DIAG("bmOpen: %d \n", sock);
    return sock;
}

// On success the caller owns the socket. With port 0 the system picks a port, which xtlGetSockAddr
// then reports.
int xtlOpenAndBind(int udp, XtlAddress address)
{
    const int sock = xtlOpen(udp);
    if (sock < 0)
        return -1;
    if (xtlBind(sock, address) != 0) {
        XTL_DIAG("bind\n");
        ::close(sock);
        return -1;
    }
    return sock;
}

int xtlBind(int sock, XtlAddress address)
{
    sockaddr_in in {};
    if (!ToSockaddr(address, &in) || ::bind(sock, reinterpret_cast<sockaddr*>(&in), sizeof(in)) != 0) {
        XTL_DIAG("xtlBind\n");
        return -1;
    }
    return 0;
}

int xtlConnect(int sock, XtlAddress address)
{
    sockaddr_in in {};
    if (!ToSockaddr(address, &in))
        return -1;
    int rc;
    do
        rc = ::connect(sock, reinterpret_cast<sockaddr*>(&in), sizeof(in));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        XTL_DIAG("xtlTcpConnect\n");
        return -1;
    }
    return 0;
}

// TCP keeps no message borders, so one read may return part of a message or several; the caller
// has to reassemble them.
int xtlTcpRead(int sock, void* buffer, int size)
{
    if (size < 0)
        return -1;
    ssize_t n;
    do
        n = ::recv(sock, buffer, static_cast<size_t>(size), 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        XTL_DIAG("xtlTcpRead\n");
        return -1;
    }
    return static_cast<int>(n);
}

// May take fewer bytes than `length`, and the caller then sends the rest. Unlike xtlTcpRead, a
// socket that would block gives -1. EINTR means nothing was sent, so the retry repeats no bytes.
int xtlTcpWrite(int sock, const void* data, int length)
{
    if (length < 0)
        return -1;
    ssize_t n;
    do
        n = ::send(sock, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        XTL_DIAG("xtlTcpWrite\n, %d", errno);
        return -1;
    }
    return static_cast<int>(n);
}

namespace {

// The sender is cleared before any check, so a failed read leaves no stale address. A datagram
// longer than `size` is cut and its rest lost. An empty datagram returns 0, which is why "none
// waiting" has to be -1.
int UdpRead(int sock, void* buffer, int size, XtlAddress* from, int flags)
{
    if (from)
        std::memset(from, 0, sizeof(*from));
    if (size < 0)
        return -1;
    sockaddr_in in {};
    socklen_t len = sizeof(in);
    ssize_t n;
    do
        n = ::recvfrom(sock, buffer, static_cast<size_t>(size), flags, reinterpret_cast<sockaddr*>(&in), &len);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        // A would-block result is normal when polling, so it prints nothing, and errno stays as
        // recvfrom set it for the caller.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            XTL_DIAG("xtlUdpRead %d \n", errno);
        return -1;
    }
    if (from && in.sin_family == AF_INET)
        *from = FromSockaddr(in);
    return static_cast<int>(n);
}

}  // namespace

int xtlUdpRead(int sock, void* buffer, int size, XtlAddress* from)
{
    return UdpRead(sock, buffer, size, from, 0);
}

int xtlUdpReadNow(int sock, void* buffer, int size, XtlAddress* from)
{
    // The flag affects this one call; the socket itself stays in its blocking mode.
    return UdpRead(sock, buffer, size, from, MSG_DONTWAIT);
}

int xtlUdpWrite(int sock, const void* data, int length, XtlAddress to)
{
    sockaddr_in in {};
    // Refuses a malformed destination before anything is sent.
    if (length < 0 || !ToSockaddr(to, &in))
        return -1;
    const ssize_t n = ::sendto(sock, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                               reinterpret_cast<sockaddr*>(&in), sizeof(in));
    if (n < 0) {
        XTL_DIAG("xtlUdpWrite\n");
        return -1;
    }
    return static_cast<int>(n);
}

XtlAddress xtlGetSockAddr(int sock, XtlAddress* out)
{
    sockaddr_in in {};
    socklen_t len = sizeof(in);
    XtlAddress address {};
    if (::getsockname(sock, reinterpret_cast<sockaddr*>(&in), &len) == 0 && in.sin_family == AF_INET)
        address = FromSockaddr(in);
    if (out)
        *out = address;
    return address;
}

XtlAddress xtlGetRemoteAddr(int sock, XtlAddress* out)
{
    sockaddr_in in {};
    socklen_t len = sizeof(in);
    XtlAddress address {};
    // An unconnected socket makes getpeername fail, and the address stays zeroed. `out` may be
    // null.
    if (::getpeername(sock, reinterpret_cast<sockaddr*>(&in), &len) == 0 && in.sin_family == AF_INET)
        address = FromSockaddr(in);
    if (out)
        *out = address;
    return address;
}

// A negative size leaves that buffer as the system set it. The sizes are requests: 0 does not tell
// whether the system granted them.
int xtlSetSocketBuff(int sock, int sendSize, int receiveSize)
{
    if (sock < 0)
        return -1;
    if (sendSize >= 0)
        ::setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof(sendSize));
    if (receiveSize >= 0)
        ::setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &receiveSize, sizeof(receiveSize));
    return 0;
}

int xtlSetTcpNoDelay(int sock, int on)
{
    // Turns any non-zero `on` into 1.
    const int value = on ? 1 : 0;
    return ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value));
}

// The peer reads end of stream after the data already sent, while this side can still receive. The
// descriptor stays open until xtlClose.
int xtlShutdown(int sock)
{
    ::shutdown(sock, SHUT_WR);
    return 0;
}

// Not repeated on EINTR: Linux frees the descriptor even then, and a second close could hit a
// number another thread has just been given.
int xtlClose(int sock)
{
    return ::close(sock);
}
