// Command channel of the phone API library.
#include "PhoneChannel.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CommandFrame.h"
#include "PhoneCodes.h"
#include "PhoneIniConfig.h"
#include "PhoneProcess.h"

namespace callapi {

namespace {

// The size of one read, not a limit on frames: m_assembler joins a frame that arrives in several
// reads.
constexpr int kReadSize = 512;
constexpr int kOptionsCode = 27;  // the softphone's options probe: never reaches the host
// True only on the receiver thread. StopPhone and Shutdown use it to notice that they were called
// from inside the host's callback, where m_callbackLock is already held.
thread_local bool t_onReceiver = false;

}  // namespace

void ChannelLog(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to the buffer, terminator included.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::fprintf(stderr, "callapi: %s\n", line);
}

PhoneChannel& PhoneChannel::Get()
{
    static PhoneChannel channel;
    return channel;
}

PhoneChannel::PhoneChannel()
{
    // Made first so that it outlives the channel and its threads.
    GetPhoneConfig();
    // Nonblocking, so that Wake cannot stall its caller; close-on-exec, so that the softphone does
    // not inherit it. If this fails m_wake stays negative, which Wake skips and poll ignores.
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_server = MakeXtlAddress("127.0.0.1", kServerPort);
    m_local = MakeXtlAddress("127.0.0.1", 0);
}

PhoneChannel::~PhoneChannel()
{
    // Shutdown joins the threads first, because both of them poll m_wake until they end.
    Shutdown();
    if (m_wake >= 0)
        ::close(m_wake);
}

void PhoneChannel::startPhone()
{
    std::lock_guard<std::mutex> life(m_lifeLock);
    if (IsPhoneProcessRunning() && KillAnotherProcess() > 0)
        ChannelLog("ended a running %s", kPhoneProgramName);
    const std::string program = PhoneProgramPath();
    // A failed start is logged but the connect is still tried. With no child to wait for,
    // ConnectPhoneServer gives up after its first refused attempt instead of retrying for ten
    // seconds.
    m_child = StartHidden(program);
    if (m_child < 0)
        ChannelLog("cannot start %s", program.empty() ? kPhoneProgramName : program.c_str());
    ConnectPhoneServer();
}

bool PhoneChannel::ConnectPhoneServer()
{
    m_server = MakeXtlAddress("127.0.0.1", kServerPort);
    {
        std::lock_guard<std::mutex> lock(m_addressLock);
        m_local = MakeXtlAddress("127.0.0.1", 0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectWindowMs);
    int sock = -1;
    for (;;) {
        // Each attempt gets a new socket, since a socket whose connect has failed cannot portably
        // be used again. Port 0 leaves the choice of local port to the system.
        sock = xtlOpenAndBind(0, MakeXtlAddress("127.0.0.1", 0));
        if (sock < 0) {
            ChannelLog("cannot open the channel socket: %s", std::strerror(errno));
            return false;
        }
        if (xtlConnect(sock, m_server) == 0)
            break;
        xtlClose(sock);
        sock = -1;
        // Retry only while the softphone we started may still be coming up.
        const bool starting = m_child > 0 && ::waitpid(m_child, nullptr, WNOHANG) == 0;
        // Gives up as soon as the child has exited, or once the window of 10000 ms has passed; at
        // 100 ms a pause that is at most about a hundred attempts.
        if (!starting || std::chrono::steady_clock::now() >= deadline) {
            ChannelLog("no softphone listens on 127.0.0.1:%d; the phone stays off", kServerPort);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    uid_t owner = 0;
    // Checked before m_socket and m_connected are set, because commands from other threads may be
    // written from that moment on.
    if (!TcpPeerOwner(sock, &owner) || owner != ::getuid()) {
        ChannelLog("the listener on 127.0.0.1:%d is not this user's; nothing sent", kServerPort);
        xtlClose(sock);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_addressLock);
        xtlGetSockAddr(sock, &m_local);
    }
    // The order matters: SendCommand tests m_connected and then uses m_socket, so the socket comes
    // first. The receiver reads m_socket only once and both threads end when m_stop is set, so all
    // three are ready before the threads start.
    m_socket.store(sock);
    m_stop.store(0);
    m_connected.store(true);
    m_receiver = std::thread([this] { phoneClientReceiver(); });
    m_keepAlive = std::thread([this] { SendHANDSHAKECommand(); });
    return true;
}

XtlAddress PhoneChannel::LocalAddress() const
{
    std::lock_guard<std::mutex> lock(m_addressLock);
    return m_local;
}

int PhoneChannel::SendFrame(const uint8_t* data, size_t length)
{
    // Host threads and the keep-alive thread both send; without the lock a partly written frame
    // could be split by another one. Shutdown closes the socket under the same lock, so the
    // descriptor stays valid for the whole loop.
    std::lock_guard<std::mutex> lock(m_sendLock);
    const int sock = m_socket.load();
    if (sock < 0)
        return -1;
    size_t sent = 0;
    while (sent < length) {
        // One send may take only part of the frame, so the loop goes on from there. MSG_NOSIGNAL
        // turns a closed connection into an error instead of a SIGPIPE, which would end the host
        // process by default.
        const ssize_t n = ::send(sock, data + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return sent > 0 ? static_cast<int>(sent) : -1;
        sent += static_cast<size_t>(n);
    }
    return static_cast<int>(sent);
}

int PhoneChannel::SendCommand(const char* word, const char* argument)
{
    if (!m_connected.load())
        return 0;
    std::string body = word ? word : "";
    // The separator is there even without an argument: "HoldCall\TRUE", but "Login\".
    body += '\\';
    if (argument)
        body += argument;
    int length = 0;
    const auto frame = BuildCommandFrame(body.data(), static_cast<int>(body.size()), kFrameMarker, kNextSequence,
                                         FRAME_COMMAND, 0, &length);
    if (!frame) {
        ChannelLog("command too long for one frame (%zu bytes); not sent", body.size());
        return 0;
    }
    return SendFrame(frame->Data(), frame->Size());
}

// Nobody reads the eventfd, so after one write it stays readable and ends the waits of both
// threads. Set m_stop before calling this: a waiter that finds it clear goes straight back to a
// poll that returns at once.
void PhoneChannel::Wake()
{
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof(one));
    }
}

bool PhoneChannel::PauseUntil(std::chrono::steady_clock::time_point until)
{
    for (;;) {
        if (m_stop.load())
            return false;
        // Rounded up, so that a remainder of 0.4 ms waits 1 ms; rounded down it would be 0 and end
        // the pause early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return true;
        pollfd wake {m_wake, POLLIN, 0};
        ::poll(&wake, 1, static_cast<int>(left.count()));
    }
}

void PhoneChannel::StopPhone()
{
    // m_stopping is touched only while the channel is up, so a call on a closed channel does not
    // use up the one stop. Of two callers at once only the first goes on.
    if (!m_connected.load() || m_stopping.exchange(true))
        return;
    // Must come before m_connected is cleared, since SendCommand sends nothing after that.
    SendCommand("Logout", nullptr);
    if (t_onReceiver) {
        // Called from the host's callback: the receiver holds the callback
        // lock and ends as soon as the callback returns.
        m_stop.store(1);
    } else {
        // Waits for a running callback to finish. DispatchPhoneFrame tests m_stop under the same
        // lock, so no new callback starts once this block is left. The receiver itself cannot take
        // this path, as the mutex is not recursive.
        std::lock_guard<std::mutex> lock(m_callbackLock);
        m_stop.store(1);
    }
    m_connected.store(false);
    const int sock = m_socket.load();
    // Shut down but not closed: the receiver may still be polling this descriptor, and a closed
    // number could be reused. Shutdown closes it after the join.
    if (sock >= 0)
        ::shutdown(sock, SHUT_RDWR);
    Wake();
}

void PhoneChannel::Shutdown()
{
    std::lock_guard<std::mutex> life(m_lifeLock);
    StopPhone();
    if (t_onReceiver) {
        m_stop.store(1);  // the host ended the process from its callback
    } else {
        // Repeated here because StopPhone returns early when the channel is already down, and the
        // threads must still be told to end.
        std::lock_guard<std::mutex> lock(m_callbackLock);
        m_stop.store(1);
    }
    Wake();
    if (m_receiver.joinable() && m_receiver.get_id() != std::this_thread::get_id())
        m_receiver.join();
    if (m_keepAlive.joinable() && m_keepAlive.get_id() != std::this_thread::get_id())
        m_keepAlive.join();
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        // Left at -1, so that a late SendFrame answers -1 instead of writing to a closed
        // descriptor.
        const int sock = m_socket.exchange(-1);
        if (sock >= 0)
            xtlClose(sock);
    }
    if (m_child > 0) {
        // The softphone ends with its connection; one that never got it is ended here.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int rc;
        while ((rc = ::waitpid(m_child, nullptr, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // 0 means the child is still running after two seconds. A child already reaped during the
        // connect gives -1 here and is not signalled.
        if (rc == 0) {
            ::kill(m_child, SIGTERM);
            ::waitpid(m_child, nullptr, 0);
        }
        m_child = -1;
    }
}

void PhoneChannel::phoneClientReceiver()
{
    t_onReceiver = true;
    const int sock = m_socket.load();
    uint8_t buffer[kReadSize];
    while (!m_stop.load()) {
        // There is no timeout: the thread sleeps until data arrives, the connection ends or Wake
        // is called.
        pollfd fds[2] = {{sock, POLLIN, 0}, {m_wake, POLLIN, 0}};
        const int rc = ::poll(fds, 2, -1);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            ChannelLog("channel wait failed: %s", std::strerror(errno));
            break;
        }
        if (m_stop.load())
            break;
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = ::recv(sock, buffer, sizeof(buffer), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            // After StopPhone the flag is already false, so only a close from the softphone's side
            // is logged.
            if (m_connected.exchange(false))
                ChannelLog("the softphone closed the channel (%s)", n == 0 ? "end of stream" : std::strerror(errno));
            break;
        }
        SplitPhoneFrames(buffer, static_cast<int>(n));
    }
    // When the connection ends by itself this also stops the keep-alive thread. The socket stays
    // open until Shutdown.
    m_stop.store(1);
    Wake();
}

void PhoneChannel::SplitPhoneFrames(const uint8_t* chunk, int length)
{
    if (!chunk || length <= 0)
        return;
    bool stopped = false;
    m_assembler.Feed(chunk, static_cast<size_t>(length), [&](const uint8_t* frame, int frameLength) {
        // The handler cannot end Feed, so the flag makes it pass over the remaining frames of the
        // chunk.
        if (!stopped && DispatchPhoneFrame(frame, frameLength) == -1)
            stopped = true;
    });
}

int PhoneChannel::DispatchPhoneFrame(const uint8_t* data, int length)
{
    if (!m_connected.load())
        return -1;
    CommandFrame frame;
    const int kind = frame.Parse(data, length);
    // The code is read as a signed byte, so 255 becomes -1.
    const int code = static_cast<int8_t>(frame.GetCode());
    if (kind == FRAME_STATE) {
        m_callState.store(code);
        return 0;
    }
    if (kind != FRAME_EVENT)
        return 0;
    if (code == kOptionsCode) {
        std::fprintf(stderr, "Sipagent_Options\n");
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_callbackLock);
    // Tested again under the lock, as the channel may have been stopped while this thread waited
    // for it.
    if (m_stop.load())
        return -1;
    // Loaded once, so that unregistering between the test and the call cannot turn it into a null
    // call. Without a callback the event is dropped whole, including the state changes below, so
    // the volume calls go on answering -1.
    const CallEventCallback callback = m_callback.load();
    if (!callback)
        return 0;
    const std::string text = frame.GetBody();
    // The host is called before the state changes: during a hang-up event GetCallState still
    // answers the old state, and during the init event the volume calls still answer -1.
    callback(code, text.c_str());
    if (code == Sipagent_Call_HANGUP)
        m_callState.store(CALLSTATE_IDLE);
    else if (code == Sipagent_Init_SUCCESS)
        m_audioReady.store(true);
    return 0;
}

void PhoneChannel::SendHANDSHAKECommand()
{
    const std::string app = GetPhoneAppValue();
    int length = 0;
    // Built once and sent again unchanged on every round.
    const auto frame = BuildCommandFrame(app.empty() ? nullptr : app.data(), static_cast<int>(app.size()),
                                         kFrameMarker, kNextSequence, FRAME_HANDSHAKE, 0, &length);
    // Ticks on a fixed 500 ms grid: a late wake-up does not move the later
    // ticks, so a busy machine does not stretch the period.
    constexpr auto kTick = std::chrono::milliseconds(500);
    auto next = std::chrono::steady_clock::now() + kTick;
    int tick = 0;
    while (PauseUntil(next)) {
        // With a tick due at 500 ms, waking at 620 sets the next to 1000 and keeps the grid;
        // waking at 1300 finds 1000 already past and starts a new grid at 1800.
        next += kTick;
        const auto now = std::chrono::steady_clock::now();
        if (now > next)
            next = now + kTick;  // far behind (a suspended machine): no burst of ticks
        ++tick;
        // A round is ten ticks, or 5 s: the options command goes out at 4 s, the handshake at 5 s,
        // then at 9 s and 10 s, and so on.
        if (tick == 10) {
            tick = 0;
            if (frame && m_connected.load())
                SendFrame(frame->Data(), frame->Size());
        } else if (tick == 8) {
            SendCommand("options", "5");
        }
    }
}

}  // namespace callapi
