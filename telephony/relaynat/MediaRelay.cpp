/*
 * Forwards UDP datagrams between endpoints and the relay server over a media and a control socket.
 * InitSince binds both, starts the probe timer and stays in Receiver, which polls the sockets and
 * routes each datagram by its sender: from the server through TunnelOut, from an allowed endpoint
 * through TunnelIn. Closing may come from another thread at any moment. CloseSockets therefore
 * takes the descriptors out of the atomics, wakes the poll and waits for m_socketsInUse before it
 * closes them, while m_closings tells an Init still binding that it came too late.
 */
#include "MediaRelay.h"

#include "EndpointAllowList.h"
#include "KvUtils.h"
#include "LocalAddress.h"
#include "TunnelClient.h"
#include "SignalRelay.h"
#include "TunnelMessages.h"
#include "relaynat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Room for 1024 bytes of payload and the 18-byte prefix, 1042 in all, so the same size serves both
// directions.
constexpr size_t kDatagramBuffer = 1024 + MediaRelay::kPrefixSize;
constexpr uint8_t kProbe[10] = {'K', 'a', 'v', 'e', 'n', 'p', 'o', 'r', 't', 0};

XtlAddress ServerAddress(uint16_t port)
{
    return MakeXtlAddress(TunnelClient::Instance().ServerIp().c_str(), port);
}

}  // namespace

// Non-blocking, so that clearing the counter in InitSince returns at once when no wake is pending.
MediaRelay::MediaRelay() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

MediaRelay::~MediaRelay()
{
    // Shutdown joins the media thread, which polls m_wakeFd, so it has to come before the
    // descriptor is closed.
    Shutdown();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

MediaRelay& MediaRelay::Instance()
{
    static MediaRelay relay;
    return relay;
}

void MediaRelay::Wake()
{
    // The eventfd stays readable until it is read, so a wake sent just before Receiver enters its
    // poll is not lost.
    const uint64_t one = 1;
    (void)!::write(m_wakeFd, &one, sizeof(one));
}

int MediaRelay::Init()
{
    // Does not return while the relay runs, as InitSince ends in the receive loop. Only closes
    // from this point on make it give up.
    return InitSince(m_closings.load());
}

int MediaRelay::InitSince(unsigned closings)
{
    const std::string localIp = CachedLocalHostIp();
    const int media = xtlOpenAndBind(1, MakeXtlAddress(localIp.c_str(), kMediaPort));
    if (media < 0) {
        std::fprintf(stderr, "MEDIARELAY>>>> media socket not available\n");
        return -1;
    }
    xtlBlock(media);
    const int control = xtlOpenAndBind(1, MakeXtlAddress(localIp.c_str(), kControlPort));
    if (control < 0) {
        std::fprintf(stderr, "MEDIARELAY>>>> control socket not available\n");
        xtlClose(media);
        return -1;
    }
    // Clears the wake of an earlier close. If this also swallows the wake of a close going on now,
    // the m_closings test below still notices it.
    uint64_t stale = 0;
    (void)!::read(m_wakeFd, &stale, sizeof(stale));
    m_media = media;
    m_control = control;
    // The sockets are stored before the count is read, while CloseSockets raises the count before
    // it takes the sockets. A close during binding is thus either seen here or finds the
    // descriptors itself; with the two steps swapped, one could slip between them and leave the
    // relay running.
    if (m_closings.load() != closings) {
        CloseSockets();  // closed (unload, all connections) while binding
        return -1;
    }
    StartProbe(kProbePeriodMs);
    return Receiver();
}

int MediaRelay::Receiver()
{
    for (;;) {
        // Held through the poll and the reads, and released at the end of each turn, which is when
        // a waiting CloseSockets can go on.
        std::shared_lock<std::shared_mutex> inUse(m_socketsInUse);
        const int media = m_media.load(), control = m_control.load();
        if (media < 0 || control < 0) {
            std::fprintf(stderr, "MEDIARELAY>>>> media sockets closed, receiver ends\n");
            return -1;
        }
        pollfd fds[3] = {{media, POLLIN, 0}, {control, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 3, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        // The poll result belongs to descriptors that are about to be closed, so it is not used.
        // The next turn finds -1 and ends the loop.
        if (m_media.load() != media || m_control.load() != control)
            continue;  // closed meanwhile: said above
        if (ready < 0 || (fds[0].revents | fds[1].revents) & POLLNVAL) {
            std::fprintf(stderr, "MEDIARELAY>>>> select error %d\n", errno);
            return -1;
        }
        if (fds[2].revents) {
            // Reading resets the counter; left unread, it would make every following poll return
            // at once.
            uint64_t value = 0;
            (void)!::read(m_wakeFd, &value, sizeof(value));
            continue;  // the sockets are looked at again above
        }
        // Several datagrams per wake when they queue up: fewer polls at media rates.
        if (fds[0].revents)
            DrainSocket(media);
        if (fds[1].revents)
            DrainSocket(control);
    }
}

void MediaRelay::DrainSocket(int sock)
{
    // Reads that do not wait end the batch when the queue is empty: no poll
    // between datagrams, one system call per datagram fewer.
    constexpr int kBatch = 16;
    // After 16 datagrams the other socket and the wake get their turn, however busy this one is. A
    // datagram dropped by the allow-list still counts with its length and does not end the batch.
    for (int i = 0; i < kBatch && ReceiveOnHeld(sock, false) > 0; ++i) {
    }
}

int MediaRelay::ReceiveOn(int sock)
{
    // Waits in short steps, letting go of the sockets between them, so that
    // a close is never held up by a read that waits for a datagram.
    for (;;) {
        std::shared_lock<std::shared_mutex> inUse(m_socketsInUse);
        // Any number that is not one of the two current sockets gives 0, so a stale handle cannot
        // read from another descriptor.
        if (sock < 0 || (sock != m_media.load() && sock != m_control.load()))
            return 0;
        pollfd ready {sock, POLLIN, 0};
        // 100 ms is the longest this wait keeps CloseSockets from getting the exclusive lock.
        const int n = ::poll(&ready, 1, 100);
        if (n < 0 && errno != EINTR)
            return 0;
        if (n > 0)
            return ReceiveOnHeld(sock);
    }
}

int MediaRelay::ReceiveOnHeld(int sock, bool wait)
{
    if (sock < 0 || (sock != m_media.load() && sock != m_control.load()))
        return 0;
    uint8_t buffer[kDatagramBuffer];
    XtlAddress from {};
    const int n = wait ? xtlUdpRead(sock, buffer, sizeof(buffer), &from)
                       : xtlUdpReadNow(sock, buffer, sizeof(buffer), &from);
    if (n <= 0)
        return 0;
    if (sock == m_media.load())
        kvLogDebug("MEDIARELAY>>>> %d bytes from %s:%u", n, from.ip, from.port);
    // The address field has a fixed size; strnlen keeps the copy inside it even without a
    // terminator.
    const std::string sender(from.ip, strnlen(from.ip, sizeof(from.ip)));
    // The sender alone decides the direction. The server is tested first and so needs no
    // allow-list entry to be heard.
    if (sender == TunnelClient::Instance().ServerIp())
        TunnelOut(sock, buffer, static_cast<size_t>(n));
    else if (EndpointAllowList::Instance().CheckSender(sender, "media datagram"))
        TunnelIn(sock, buffer, static_cast<size_t>(n), from);
    return n;
}

int MediaRelay::TunnelIn(int sock, const uint8_t* datagram, size_t length, const XtlAddress& endpoint)
{
    uint16_t port;
    // The socket the datagram came in on selects the server's port and also sends the message, so
    // media and control never mix.
    if (sock >= 0 && sock == m_media.load())
        port = TunnelClient::Instance().MediaPort();
    else if (sock >= 0 && sock == m_control.load())
        port = TunnelClient::Instance().ControlPort();
    else
        return 0;
    // At most 1042 - 18 = 1024 bytes of payload fit behind the prefix. The receive buffer can hold
    // more than that, so the limit is tested before the copy.
    if (length > kDatagramBuffer - kPrefixSize)
        return -1;
    uint8_t message[kDatagramBuffer];
    // The endpoint's address text fills bytes 0 to 15, its port bytes 16 and 17, and the payload
    // starts at 18. TunnelOut reads the same layout.
    tunnel::PutIpText(message, endpoint.ip);
    tunnel::Put16(message + 16, endpoint.port);
    std::memcpy(message + kPrefixSize, datagram, length);
    return xtlUdpWrite(sock, message, static_cast<int>(length + kPrefixSize), ServerAddress(port)) < 0 ? -1 : 0;
}

int MediaRelay::TunnelOut(int sock, const uint8_t* message, size_t length)
{
    if (length < kPrefixSize)
        return -1;
    const std::string ip = tunnel::GetIpText(message);
    const uint16_t port = tunnel::Get16(message + 16);
    // The target is named by the message itself, so each one is checked before anything is sent.
    if (!EndpointAllowList::Instance().Check(ip, port, "media datagram"))
        return -1;
    return xtlUdpWrite(sock, message + kPrefixSize, static_cast<int>(length - kPrefixSize),
                       MakeXtlAddress(ip.c_str(), port));
}

int MediaRelay::SendProbe()
{
    std::shared_lock<std::shared_mutex> inUse(m_socketsInUse);
    xtlUdpWrite(m_media.load(), kProbe, sizeof(kProbe), ServerAddress(TunnelClient::Instance().MediaPort()));
    return xtlUdpWrite(m_control.load(), kProbe, sizeof(kProbe), ServerAddress(TunnelClient::Instance().ControlPort()));
}

void MediaRelay::ProbeTick()
{
    Instance().SendProbe();
}

int MediaRelay::StartProbe(unsigned periodMs)
{
    std::lock_guard<std::mutex> lock(m_timerMutex);
    // Replaces a running timer, so repeated calls leave one probe timer with the latest period.
    if (m_timer > 0)
        _kvDestroyTimer(m_timer);
    m_timer = _kvCreateTimer(periodMs, &MediaRelay::ProbeTick);
    return m_timer;
}

int MediaRelay::Nat(uint16_t value, uint16_t callMode)
{
    uint8_t probe[4];
    tunnel::Put16(probe, value);
    tunnel::Put16(probe + 2, callMode);
    std::shared_lock<std::shared_mutex> inUse(m_socketsInUse);
    xtlUdpWrite(m_media.load(), probe, sizeof(probe), ServerAddress(TunnelClient::Instance().MediaPort()));
    std::printf("MEDIARELAY>>>> send Probe media to Ps callMode = %d\n", callMode);
    std::fflush(stdout);
    int rc = -1;
    const XtlAddress control = ServerAddress(TunnelClient::Instance().ControlPort());
    // Only the result of the last of the four control writes is returned; that of the media write
    // is not reported.
    for (int i = 0; i < 4; ++i)
        rc = xtlUdpWrite(m_control.load(), probe, sizeof(probe), control);
    return rc;
}

int MediaRelay::CloseSockets()
{
    ++m_closings;
    // The exchange gives each descriptor to one caller only, so two closes at the same time cannot
    // close the same number twice.
    const int media = m_media.exchange(-1), control = m_control.exchange(-1);
    // The receive loop leaves its poll on the wake and sees the sockets gone;
    // only then are they closed.
    Wake();
    // Waits until the receive loop, the single reads and the probes have let go of the sockets.
    std::unique_lock<std::shared_mutex> noneInUse(m_socketsInUse);
    const int first = media >= 0 ? xtlClose(media) : 0;
    (void)first;
    return control >= 0 ? xtlClose(control) : 0;
}

void MediaRelay::StartThread()
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    if (m_running.load())
        return;
    // A thread that has finished stays joinable, and assigning to a joinable std::thread ends the
    // process.
    if (m_thread.joinable())
        m_thread.join();
    // Set before the thread exists, so a second call cannot start another one while this one is
    // coming up.
    m_running = true;
    // Read here and not in the thread, so that a close before the thread gets to run also stops
    // it.
    const unsigned closings = m_closings.load();
    m_thread = std::thread([this, closings] {
        InitSince(closings);
        m_running = false;
    });
}

void MediaRelay::Shutdown()
{
    CloseSockets();
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_threadMutex);
        // Moved out under the mutex and joined without it, so the wait does not hold up other
        // users of m_threadMutex.
        thread = std::move(m_thread);
    }
    if (thread.joinable())
        thread.join();
    // The timer goes last: until the join, InitSince on the media thread could still have started
    // one.
    std::lock_guard<std::mutex> lock(m_timerMutex);
    if (m_timer > 0)
        _kvDestroyTimer(m_timer);
    m_timer = -1;
}

// Exports.

extern "C" int mrInit()
{
    return MediaRelay::Instance().Init();
}

extern "C" int mrMediaReceiver()
{
    return MediaRelay::Instance().Receiver();
}

extern "C" int mrMediaSignalReceiver()
{
    // Handles at most one datagram; the export answers 0 whether or not one was read.
    MediaRelay::Instance().ReceiveOn(MediaRelay::Instance().MediaSocket());
    return 0;
}

extern "C" int mrMediaCtrlReceiver()
{
    MediaRelay::Instance().ReceiveOn(MediaRelay::Instance().ControlSocket());
    return 0;
}

extern "C" int mrMediaTunnelIn(int sock, const uint8_t* datagram, int length, XtlAddress endpoint)
{
    // A negative length is refused before the cast, which would turn -1 into a huge size.
    return length < 0 || !datagram ? -1 : MediaRelay::Instance().TunnelIn(sock, datagram, static_cast<size_t>(length), endpoint);
}

extern "C" int mrMediaTunnelOut(int sock, const uint8_t* message, int length)
{
    return length < 0 || !message ? -1 : MediaRelay::Instance().TunnelOut(sock, message, static_cast<size_t>(length));
}

extern "C" int mrSendProbe()
{
    return MediaRelay::Instance().SendProbe();
}

extern "C" int mrStartMediaProbe(unsigned periodMs)
{
    return MediaRelay::Instance().StartProbe(periodMs);
}

extern "C" int mrMediaNat(uint16_t value, uint16_t callMode)
{
    return MediaRelay::Instance().Nat(value, callMode);
}

extern "C" int closeMediaSocket()
{
    return MediaRelay::Instance().CloseSockets();
}

extern "C" int CloseAllCurrentConn()
{
    xtlCloseAllCon();
    // Empties the connection table, so that a descriptor number reused later does not pass Owns as
    // an endpoint connection.
    SignalRelay::Instance().ForgetConnections();
    TunnelClient::Instance().ClearRegistered();
    return closeMediaSocket();
}
