#pragma once
// Thin BSD-socket layer shared by the telephony libraries: the phone API
// library's command channel and, later, the relay library, which compiles
// this same source with XTL_DIAGNOSTICS defined to get its error lines.
#include <cstddef>
#include <cstdint>

// The relay library exports the layer under these names with C linkage.
#ifdef XTL_C_LINKAGE
extern "C" {
#endif

/// An IPv4 endpoint as it crosses the layer: dotted text, NUL-padded, and the
/// port in host order.
struct XtlAddress {
    char ip[16];
    uint16_t port;
};

/// `ip` (at most 15 characters kept) and `port` as an address.
XtlAddress MakeXtlAddress(const char* ip, uint16_t port);

/// The network-order IPv4 `address` as "%d.%d.%d.%d", lowest byte first, in
/// `text` (zeroed first; at least 16 bytes).
void FormatIpText(uint32_t address, char* text, size_t size);

/// Nothing to start on this system; empties the scheduler's registration list
/// where the library has one. Answers 0.
int xtlInitialize();
/// A TCP (`udp` 0: keep-alive, no-delay, receive buffer 4096, send buffer
/// 8192) or UDP (`udp` 1: both buffers 8192) socket, or -1.
int xtlOpen(int udp);
/// `xtlOpen` bound to `address`; -1 (socket closed) when the bind fails.
int xtlOpenAndBind(int udp, XtlAddress address);
/// Binds; the ip text "0" means any address. 0 or -1.
int xtlBind(int sock, XtlAddress address);
/// Blocking connect. 0 or -1.
int xtlConnect(int sock, XtlAddress address);
/// One receive: the bytes read, 0 also when the socket would block or the
/// peer closed, -1 on an error.
int xtlTcpRead(int sock, void* buffer, int size);
/// One send (never raises SIGPIPE): the bytes written or -1.
int xtlTcpWrite(int sock, const void* data, int length);
/// Clears `*from`, receives one datagram and fills its sender. Bytes or -1.
int xtlUdpRead(int sock, void* buffer, int size, XtlAddress* from);
/// The same without waiting: -1 (errno EAGAIN) when no datagram is waiting.
int xtlUdpReadNow(int sock, void* buffer, int size, XtlAddress* from);
/// One datagram to `to`: the bytes sent or -1.
int xtlUdpWrite(int sock, const void* data, int length, XtlAddress to);
/// The socket's local address (zeroed when it has none), also stored in `*out`.
XtlAddress xtlGetSockAddr(int sock, XtlAddress* out);
/// The socket's peer address (zeroed when it has none), also stored in `*out`.
XtlAddress xtlGetRemoteAddr(int sock, XtlAddress* out);
/// Sets each buffer size that is not negative; -1 for a negative socket.
int xtlSetSocketBuff(int sock, int sendSize, int receiveSize);
/// The result of setting TCP no-delay.
int xtlSetTcpNoDelay(int sock, int on);
/// The result of shutting the sending side down, answered as 0.
int xtlShutdown(int sock);
/// The close result.
int xtlClose(int sock);

#ifdef XTL_C_LINKAGE
}
#endif
