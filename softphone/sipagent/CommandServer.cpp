// Command server: single same-user client, ordered dispatch, whole-frame sends.
#include "CommandServer.h"

#include "AgentLog.h"
#include "CommandDispatcher.h"
#include "CommandFrame.h"
#include "FrameAssembler.h"
#include "TcpPeerOwner.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sipagent {

namespace {

// Serves one local TCP client and sends frames back to it. RunCommandServer accepts a client,
// publishes its descriptor in g_connection and stays in ReceiveLoop until the client is gone.
// Received bytes pass through DispatchChunk into g_assembler, which hands frames to
// DispatchCommand. In the other direction, event and state frames are built first and then leave
// through SendToClient. Separate locks guard the two directions, so a command may send its own
// frames while it runs.
std::mutex g_commandLock;            // one command at a time
std::mutex g_sendLock;               // one frame at a time on the socket
// -1 means no client. It changes only under g_sendLock, so a sender holding that lock never has
// the descriptor closed under it and its number reused in mid-frame.
std::atomic<int> g_connection{-1};   // the accepted client
std::atomic<FrameSink> g_sink{nullptr};
FrameAssembler g_assembler;          // guarded by g_commandLock

int OpenListener(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::printf("Error at socket(): %d\n", errno);
        return -1;
    }
    // A new copy binds at once after the previous one ended.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    // Binding to loopback keeps the port out of reach of other machines; the user check in
    // AcceptSameUser then narrows the local clients.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        std::printf("bind() failed.\n");
        ::close(fd);
        return -1;
    }
    if (::listen(fd, 5) != 0)
        std::printf("Error listening on socket.\n");
    std::printf("Listening on socket localport: %d\n", port);
    std::fflush(stdout);
    return fd;
}

/// Accepts until a client of this user connects; others are closed.
int AcceptSameUser(int listener)
{
    const uid_t self = ::getuid();
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a client that left before being accepted says nothing about
            // the listener, so waiting goes on. Other errors end the server.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            std::printf("accept failed: %d\n", errno);
            return -1;
        }
        uid_t owner = 0;
        // An owner that cannot be determined counts as a foreign user: the client is refused and
        // logged as "unknown".
        const bool known = procnet::TcpPeerOwner(fd, &owner);
        if (known && owner == self)
            return fd;
        const std::string who = known ? std::to_string(owner) : std::string("unknown");
        WriteLog("【sipagent】 refused a client of user " + who + "\n");
        std::printf("refused a client of user %s\n", who.c_str());
        std::fflush(stdout);
        ::close(fd);
    }
}

}  // namespace

bool RunCommandServer(uint16_t port)
{
    char host[256] = "";
    ::gethostname(host, sizeof(host) - 1);
    std::printf("Phone Server running on host %s/%s\n", host, GetLocalAddressText().c_str());
    const int listener = OpenListener(port);
    if (listener < 0)
        return false;
    const int fd = AcceptSameUser(listener);
    // No further client: the listening socket goes at once.
    ::close(listener);
    if (fd < 0)
        return false;
    {
        // Published before ReceiveLoop starts, so that the first command can already be answered
        // through SendToClient.
        std::lock_guard<std::mutex> guard(g_sendLock);
        g_connection = fd;
    }
    ReceiveLoop(fd);
    std::printf("Listening on socket...\n");
    std::fflush(stdout);
    return true;
}

void ReceiveLoop(int fd)
{
    uint8_t chunk[kReceiveChunk];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n > 0) {
            std::printf("Bytes received: %zd\n", n);
            DispatchChunk(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the client has finished sending. ENOTCONN is no error here, because the
        // connection may already be fully down.
        if (n == 0) {
            std::printf("Connection closing...\n");
            if (::shutdown(fd, SHUT_WR) != 0 && errno != ENOTCONN)
                std::printf("shutdown failed: %d\n", errno);
        } else {
            std::printf("recv failed: %d\n", errno);
        }
        break;
    }
    std::fflush(stdout);
    {
        // Taking the lock waits for a frame still being sent. The descriptor must be withdrawn
        // before it is closed, or a later send could hit an unrelated file that got the same
        // number.
        std::lock_guard<std::mutex> guard(g_sendLock);
        g_connection = -1;
    }
    ::close(fd);
}

void DispatchChunk(const uint8_t* chunk, size_t length)
{
    // The assembler is shared state, so the lock covers feeding as well as the commands. A command
    // must not call DispatchChunk itself, since the mutex is not recursive.
    std::lock_guard<std::mutex> guard(g_commandLock);
    g_assembler.Feed(chunk, length, [](const uint8_t* frame, int frameLength) { DispatchCommand(frame, frameLength); });
}

int SendToClient(const uint8_t* bytes, size_t length)
{
    if (!bytes)
        return 0;
    std::lock_guard<std::mutex> guard(g_sendLock);
    // A sink takes precedence over the socket and runs with g_sendLock held, so it must not call
    // SendToClient.
    if (FrameSink sink = g_sink.load()) {
        sink(bytes, length);
        return static_cast<int>(length);
    }
    const int fd = g_connection;
    if (fd < 0)
        return 0;
    size_t sent = 0;
    while (sent < length) {
        // send may take only part of the buffer: if 512 of 600 bytes go out, the next round starts
        // at offset 512 with 88 left. MSG_NOSIGNAL turns a vanished client into an EPIPE result
        // instead of a signal.
        const ssize_t n = ::send(fd, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A result of 0 sets no errno, so EPIPE stands in and the answer is still negative.
            // Part of the frame may have gone out by then.
            const int error = n < 0 ? errno : EPIPE;
            std::printf("send failed: %d\n", error);
            std::fflush(stdout);
            return -error;
        }
        sent += static_cast<size_t>(n);
    }
    std::printf("Bytes sent: %zu\n", sent);
    std::fflush(stdout);
    return static_cast<int>(sent);
}

// The code travels as one byte, so only 0 to 255 arrive unchanged; 300 would go out as 44.
void SendEventFrame(int code, const char* text)
{
    const char* body = text ? text : " ";
    int length = 0;
    const auto frame = BuildCommandFrame(body, static_cast<int>(std::strlen(body)), kFrameMarker, kNextSequence,
                                         FRAME_EVENT, static_cast<uint8_t>(code), &length);
    if (!frame)
        return;
    std::printf("当前操作：%s/%d\n", body, code);
    SendToClient(frame->Data(), static_cast<size_t>(length));
}

void SendStateFrame(int state)
{
    int length = 0;
    const auto frame = BuildCommandFrame(nullptr, 0, kFrameMarker, kNextSequence, FRAME_STATE,
                                         static_cast<uint8_t>(state), &length);
    if (!frame)
        return;
    std::printf("当前状态：%d\n", state);
    SendToClient(frame->Data(), static_cast<size_t>(length));
}

void SendEvent(int code, const char* text)
{
    SendEventFrame(code, text);
}

void SendState(int state)
{
    SendStateFrame(state);
}

void CloseCommandConnection()
{
    // The lock keeps ReceiveLoop from closing the descriptor between reading it and shutting it
    // down.
    std::lock_guard<std::mutex> guard(g_sendLock);
    const int fd = g_connection;
    // Only shut down: the receive loop owns the descriptor and closes it.
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

std::string GetLocalAddressText()
{
    char host[256] = "";
    if (::gethostname(host, sizeof(host) - 1) != 0)
        return std::string();
    addrinfo hints {};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return std::string();
    char text[INET_ADDRSTRLEN] = "";
    const auto* addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    ::inet_ntop(AF_INET, &addr->sin_addr, text, sizeof(text));
    ::freeaddrinfo(found);
    return text;
}

void SetFrameSink(FrameSink sink)
{
    g_sink = sink;
}

}  // namespace sipagent

namespace phoneimpl {

void onPhoneEvent(int code, const char* text)
{
    sipagent::SendEvent(code, text);
}

void onPhoneState(int state)
{
    sipagent::SendState(state);
}

}  // namespace phoneimpl
