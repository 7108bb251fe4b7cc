// The socket functions the phone API library carries.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "XtlSocket.h"

namespace {

// Returns an integer socket option. A failed query leaves the initial -1 in place, which differs
// from the fixed values the tests expect.
int Option(int sock, int level, int name)
{
    int value = -1;
    socklen_t len = sizeof(value);
    ::getsockopt(sock, level, name, &value, &len);
    return value;
}

/// A connected TCP pair through a listener on a free loopback port.
struct TcpPair {
    // The order lets a single thread build both ends. Port 0 makes the kernel pick a free port,
    // which can only be read back after the bind, and listening first lets the connect complete in
    // the backlog before accept is called.
    TcpPair()
    {
        listener = xtlOpenAndBind(0, MakeXtlAddress("127.0.0.1", 0));
        ::listen(listener, 1);
        const XtlAddress at = xtlGetSockAddr(listener, nullptr);
        client = xtlOpen(0);
        connected = xtlConnect(client, at);
        server = ::accept(listener, nullptr, nullptr);
    }
    // Closes whichever ends are still open. A test that closes one itself must set that member to
    // -1, or the same number would be closed twice.
    ~TcpPair()
    {
        for (int fd : {listener, client, server})
            if (fd >= 0)
                xtlClose(fd);
    }
    // -1 marks an end that is not open; connected holds the result of xtlConnect, 0 on success.
    int listener = -1, client = -1, server = -1, connected = -1;
};

}  // namespace

TEST(Xtl, AddressTextIsLowestByteFirst)
{
    char text[16];
    // The filler makes a missing terminator visible, because the comparison would run on into the
    // x characters.
    std::memset(text, 'x', sizeof(text));
    uint32_t address = 0;
    ::inet_pton(AF_INET, "192.168.1.20", &address);
    FormatIpText(address, text, sizeof(text));
    EXPECT_STREQ(text, "192.168.1.20");
    FormatIpText(0xffffffffu, text, sizeof(text));
    EXPECT_STREQ(text, "255.255.255.255");
    // Octets of one, two and three digits: leading zeros must be dropped, but the zeros inside 10
    // and 100 must stay.
    for (const char* ip : {"0.0.0.0", "10.0.100.9", "1.22.100.255"}) {
        ::inet_pton(AF_INET, ip, &address);
        FormatIpText(address, text, sizeof(text));
        EXPECT_STREQ(text, ip);
    }
    // Room for 8 means seven characters and the terminator, exactly "255.255".
    FormatIpText(0xffffffffu, text, 8);  // cut to the room given, ended
    EXPECT_STREQ(text, "255.255");
    // An over-long ip text is cut, never run past the field.
    const XtlAddress cut = MakeXtlAddress("1234567890123456789", 5);
    // Of the 19 digits given, 15 are kept, the length of the longest dotted address. strnlen keeps
    // this check inside the field even if the terminator were missing.
    EXPECT_EQ(std::string(cut.ip, strnlen(cut.ip, sizeof(cut.ip))), "123456789012345");
}

TEST(Xtl, TcpSocketsCarryTheirOptions)
{
    const int tcp = xtlOpen(0);
    ASSERT_GE(tcp, 0);
    EXPECT_EQ(Option(tcp, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(Option(tcp, IPPROTO_TCP, TCP_NODELAY), 1);
    // The kernel doubles what it is given; compare what we asked for.
    const int udp = xtlOpen(1);
    const int plain = ::socket(AF_INET, SOCK_STREAM, 0);
    const int want4096 = 4096, want8192 = 8192;
    ::setsockopt(plain, SOL_SOCKET, SO_RCVBUF, &want4096, sizeof(int));
    ::setsockopt(plain, SOL_SOCKET, SO_SNDBUF, &want8192, sizeof(int));
    // The plain socket asks for 4096 to receive and 8192 to send, so the kernel's adjustment is
    // the same on both sides of each comparison. The datagram socket's receive buffer is held
    // against the plain send buffer because 8192 is expected there.
    EXPECT_EQ(Option(tcp, SOL_SOCKET, SO_RCVBUF), Option(plain, SOL_SOCKET, SO_RCVBUF));
    EXPECT_EQ(Option(tcp, SOL_SOCKET, SO_SNDBUF), Option(plain, SOL_SOCKET, SO_SNDBUF));
    EXPECT_EQ(Option(udp, SOL_SOCKET, SO_RCVBUF), Option(plain, SOL_SOCKET, SO_SNDBUF));
    EXPECT_EQ(Option(tcp, SOL_SOCKET, SO_TYPE), SOCK_STREAM);
    EXPECT_EQ(Option(udp, SOL_SOCKET, SO_TYPE), SOCK_DGRAM);
    EXPECT_EQ(xtlSetSocketBuff(-1, 1, 1), -1);
    for (int fd : {tcp, udp, plain})
        ::close(fd);
}

TEST(Xtl, BindToAnyAddressAndRefusedBind)
{
    const int any = xtlOpen(1);
    // The text "0" stands for any local address, and port 0 lets the kernel choose the port.
    ASSERT_EQ(xtlBind(any, MakeXtlAddress("0", 0)), 0);
    sockaddr_in in {};
    socklen_t len = sizeof(in);
    ::getsockname(any, reinterpret_cast<sockaddr*>(&in), &len);
    EXPECT_EQ(in.sin_addr.s_addr, htonl(INADDR_ANY));
    EXPECT_STREQ(xtlGetSockAddr(any, nullptr).ip, "0.0.0.0");

    // A port already bound: -1, and no socket is left behind.
    const XtlAddress taken = MakeXtlAddress("127.0.0.1", xtlGetSockAddr(any, nullptr).port);
    EXPECT_EQ(xtlOpenAndBind(1, taken), -1);
    EXPECT_EQ(xtlBind(any, MakeXtlAddress("not an address", 1)), -1);
    ::close(any);
}

TEST(Xtl, TcpReadAndWrite)
{
    TcpPair pair;
    ASSERT_EQ(pair.connected, 0);
    ASSERT_GE(pair.server, 0);
    EXPECT_EQ(xtlTcpWrite(pair.client, "hello", 5), 5);
    char buffer[16] = {};
    // The zeroed buffer supplies the terminator, as only the five letters are sent.
    EXPECT_EQ(xtlTcpRead(pair.server, buffer, sizeof(buffer)), 5);
    EXPECT_STREQ(buffer, "hello");
    XtlAddress peer {};
    xtlGetRemoteAddr(pair.server, &peer);
    EXPECT_STREQ(peer.ip, "127.0.0.1");
    // The port the server sees as its peer is the client's own local port.
    EXPECT_EQ(peer.port, xtlGetSockAddr(pair.client, nullptr).port);

    // Nothing waiting on a non-blocking socket reads as 0, as does the peer's close.
    ::fcntl(pair.server, F_SETFL, O_NONBLOCK);
    EXPECT_EQ(xtlTcpRead(pair.server, buffer, sizeof(buffer)), 0);
    xtlShutdown(pair.client);
    // An empty socket and a closed peer both read as 0, so without this pause the next check could
    // pass before the shutdown has arrived.
    usleep(20000);
    EXPECT_EQ(xtlTcpRead(pair.server, buffer, sizeof(buffer)), 0);

    // Writing to a closed peer fails with -1 and raises no SIGPIPE.
    xtlClose(pair.server);
    // Keeps the destructor from closing this descriptor again.
    pair.server = -1;
    usleep(20000);
    int result = 0;
    // TCP may accept a write locally before the peer's reset arrives, so up to five are tried and
    // the first negative result ends the loop.
    for (int i = 0; i < 5 && result >= 0; ++i)
        result = xtlTcpWrite(pair.client, "x", 1);
    EXPECT_EQ(result, -1);
    // Relies on nothing listening on loopback port 1.
    EXPECT_EQ(xtlConnect(xtlOpen(0), MakeXtlAddress("127.0.0.1", 1)), -1);
}

TEST(Xtl, UdpDatagramsNameTheirSender)
{
    const int a = xtlOpenAndBind(1, MakeXtlAddress("127.0.0.1", 0));
    const int b = xtlOpenAndBind(1, MakeXtlAddress("127.0.0.1", 0));
    // Both sockets were bound to port 0, so the receiver's real port has to be asked for before
    // anything can be sent to it.
    const XtlAddress at = xtlGetSockAddr(b, nullptr);
    EXPECT_EQ(xtlUdpWrite(a, "ping", 4, at), 4);
    char buffer[16] = {};
    XtlAddress from;
    // Fills the sender with bytes that are neither a terminator nor a plausible address, so the
    // checks below pass only if the read wrote both ip and port.
    std::memset(&from, 0x7f, sizeof(from));
    EXPECT_EQ(xtlUdpRead(b, buffer, sizeof(buffer), &from), 4);
    EXPECT_STREQ(buffer, "ping");
    EXPECT_STREQ(from.ip, "127.0.0.1");
    EXPECT_EQ(from.port, xtlGetSockAddr(a, nullptr).port);
    EXPECT_EQ(xtlUdpRead(-1, buffer, sizeof(buffer), &from), -1);
    EXPECT_EQ(from.ip[0], '\0');
    // Without waiting: a waiting datagram, then none.
    EXPECT_EQ(xtlUdpWrite(a, "pong", 4, at), 4);
    EXPECT_EQ(xtlUdpReadNow(b, buffer, sizeof(buffer), &from), 4);
    EXPECT_STREQ(buffer, "pong");
    EXPECT_EQ(xtlUdpReadNow(b, buffer, sizeof(buffer), &from), -1);
    // errno separates an empty queue from a real error, since both return -1.
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
    ::close(a);
    ::close(b);
}
