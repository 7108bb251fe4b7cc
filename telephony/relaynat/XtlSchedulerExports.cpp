// The socket functions only the relay library carries: listening, accepting,
// blocking mode and the clean-up.
#include "XtlScheduler.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Drops the registrations only: the sockets stay open and the scheduler thread goes on running.
extern "C" int xtlClean()
{
    XtlScheduler::Instance().Clear();
    return 0;
}

extern "C" int xtlTcpListen(int sock, int backlog)
{
    if (::listen(sock, backlog) != 0) {
        std::fprintf(stderr, "xtlTcpListen\n");
        return -1;
    }
    return 0;
}

// The new socket is neither registered nor adopted, so closing it is up to the caller. On a
// non-blocking listener with nothing waiting, the result is -1 as for any other error.
extern "C" int xtlAccept(int sock, XtlAddress* peer)
{
    sockaddr_in in {};
    socklen_t len = sizeof(in);
    int conn;
    do
        conn = ::accept4(sock, reinterpret_cast<sockaddr*>(&in), &len, SOCK_CLOEXEC);
    while (conn < 0 && errno == EINTR);
    if (conn < 0) {
        std::fprintf(stderr, "xtlTcpAccept\n");
        return -1;
    }
    if (peer) {
        std::memset(peer, 0, sizeof(*peer));
        // The address is passed on in network byte order, while the port is stored in host order.
        FormatIpText(in.sin_addr.s_addr, peer->ip, sizeof(peer->ip));
        peer->port = ntohs(in.sin_port);
    }
    return conn;
}

namespace {

int SetBlocking(int sock, bool blocking)
{
    // The current flags are read first so that only O_NONBLOCK changes and the other status flags
    // survive.
    const int flags = ::fcntl(sock, F_GETFL);
    if (flags < 0)
        return -1;
    return ::fcntl(sock, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

}  // namespace

extern "C" int xtlBlock(int sock)
{
    const int rc = SetBlocking(sock, true);
    if (rc != 0)
        std::fprintf(stderr, "xtlBlock\n");
    return rc;
}

extern "C" int xtlUnblock(int sock)
{
    const int rc = SetBlocking(sock, false);
    if (rc != 0)
        std::fprintf(stderr, "xtlUnblock");
    return rc;
}

extern "C" int xtlRegister(int sock, int kind, XtlCallback callback, void* user)
{
    return XtlScheduler::Instance().Register(sock, kind, callback, user);
}

extern "C" int xtlUnregister(int sock, int kind)
{
    return XtlScheduler::Instance().Unregister(sock, kind);
}

extern "C" int xtlCloseAllCon()
{
    return XtlScheduler::Instance().CloseAll();
}

extern "C" int xtlUnregisterAllExcept(const int* socks, int count)
{
    return XtlScheduler::Instance().UnregisterAllExcept(socks, count);
}

// Returns 0 when found and -1 when not, so the result must not be tested as a boolean. A null
// array or a count of 0 counts as not found.
extern "C" int xtlIncluded(int sock, const int* socks, int count)
{
    for (int i = 0; socks && i < count; ++i)
        if (socks[i] == sock)
            return 0;
    return -1;
}

extern "C" int xtlDump()
{
    return XtlScheduler::Instance().Dump();
}

extern "C" XtlRbNode* GetXtlRbHead()
{
    return XtlScheduler::Instance().Head();
}

extern "C" unsigned long StartxtlScheEngine()
{
    return XtlScheduler::Instance().Start();
}

// Waits for a callback under way to return; called from a callback, it does nothing. Registrations
// are kept, so a later start serves them again.
extern "C" void ClosextlScheEngine()
{
    XtlScheduler::Instance().Stop();
}
