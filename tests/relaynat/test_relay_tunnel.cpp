// The loaded relay library against the test's relay server at 127.0.0.2 and
// endpoint stubs at 127.0.0.1, inside the program's own network namespace.
#include "RegistryStore.h"
#include "RelayTestPeers.h"
#include "phone_temp_home.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>

namespace {

constexpr uint16_t kUdpSignalPort = 3719;
constexpr uint16_t kTcpSignalPort = 3720;
constexpr uint16_t kMediaPort = 8888;
constexpr uint16_t kControlPort = 8889;

// A call that ends a connect or a send that waits on the server must come
// back at once; the waits it ends last minutes.
constexpr auto kPrompt = std::chrono::seconds(10);

std::atomic<int> g_registerCalls {0};

/// A connect of this namespace to the server's `port` waits for the
/// server's answer (a socket in SYN_SENT in /proc/net/tcp).
bool ConnectWaitingFor(uint16_t port)
{
    constexpr unsigned long kSynSent = 2;
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        const auto colon = remote.find(':');
        if (colon != std::string::npos && std::stoul(remote.substr(colon + 1), nullptr, 16) == port &&
            std::stoul(state, nullptr, 16) == kSynSent)
            return true;
    }
    return false;
}

/// Thread `tid` of this process waits inside a send call.
bool WaitsInSend(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    std::string number;  // "running" while it runs
    in >> number;
    return number == std::to_string(SYS_sendto);
}

/// Some thread of this process waits inside a send call.
bool SomeThreadWaitsInSend()
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
        if (WaitsInSend(static_cast<pid_t>(std::stol(task.path().filename().string()))))
            return true;
    return false;
}

void OnRegistered()
{
    ++g_registerCalls;
}

std::atomic<int (*)()> g_closeTunnel {nullptr};

/// A loader that closes the tunnel from its register callback, on the
/// library's own thread, inside the tunnel's read event.
void CloseOnRegistered()
{
    g_closeTunnel.load()();
    ++g_registerCalls;
}

class RelayTunnel : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_registerCalls = 0;
        m_threadsBefore = ThreadCount();
    }

    void AllowEndpoints(const std::string& list)
    {
        ASSERT_TRUE(talvix::WriteRegistryValue(talvix::kTalvixRegistryKey, "RelayAllowedEndpoints", list));
    }

    /// Loads the library, opens the tunnel and registers; the relays run then.
    void Register()
    {
        m_library = std::make_unique<RelayLibrary>();
        m_library->RegisterCallback(&OnRegistered);
        ASSERT_EQ(m_library->tcspcInit(kServerIp, kTunnelPort), 0);
        ASSERT_TRUE(m_server.Accept());
        const Bytes request = m_server.ReadMessage();
        ASSERT_EQ(request.size(), 43u);
        EXPECT_EQ(Bytes(request.begin(), request.begin() + 5), (Bytes {1, 2, 0, 0, 43}));
        EXPECT_EQ(IpAt(request, 21), kEndpointIp);
        EXPECT_EQ(Bytes(request.begin() + 37, request.end()), Bytes(6, 0));
        m_server.Send(RegisterResponse(kServerMediaPort, kServerControlPort, 1));
        ASSERT_TRUE(WaitFor([] { return g_registerCalls.load() == 1; }));
        EXPECT_EQ(m_library->isRegistered(), 1);
    }

    void WaitForMediaRelay()
    {
        ASSERT_TRUE(WaitFor([] { return UdpPortBound(kMediaPort) && UdpPortBound(kControlPort); }));
    }

    /// Asks for a connection and answers the create response.
    Bytes Create(const std::string& ip, uint16_t port, uint16_t proxyId)
    {
        m_server.Send(CreateRequest(ip, port, proxyId));
        return m_server.ReadMessage();
    }

    /// The server takes no more connections (a filler holds its one queue
    /// place) and closes the tunnel: the library's reconnect waits in its
    /// connect for an answer that does not come.
    Fd StartAReconnectThatWaits()
    {
        EXPECT_EQ(::listen(m_server.Listener(), 0), 0);
        Fd filler = TcpConnect(kServerIp, kTunnelPort);
        EXPECT_GE(filler.Get(), 0);
        m_server.CloseTunnel();
        EXPECT_TRUE(WaitFor([] { return ConnectWaitingFor(kTunnelPort); }));
        return filler;
    }

    /// A round trip through the tunnel: everything sent before it was handled.
    void RoundTrip()
    {
        const Bytes response = Create(kEndpointIp, 1, 0x7777);  // port 1: nobody listens
        ASSERT_EQ(response.size(), 29u);
        EXPECT_EQ(Get16(response, 25), 0x7777);
    }

    PhoneTempHome m_home;
    RelayServer m_server;
    std::unique_ptr<RelayLibrary> m_library;
    int m_threadsBefore = 0;
};

TEST_F(RelayTunnel, RegistersOnceAndHandlesAMessageInPieces)
{
    AllowEndpoints("127.0.0.1");
    Register();
    // A second response, sent in three pieces, starts nothing again.
    const Bytes second = RegisterResponse(kServerMediaPort, kServerControlPort, 1);
    for (auto piece : {std::make_pair(0, 2), std::make_pair(2, 6), std::make_pair(6, 11)}) {
        WriteAll(m_server.Tunnel(), Bytes(second.begin() + piece.first, second.begin() + piece.second));
        usleep(20000);  // separate reads on the library's side
    }
    RoundTrip();
    EXPECT_EQ(g_registerCalls.load(), 1);
    EXPECT_EQ(m_library->isRegistered(), 1);
}

TEST_F(RelayTunnel, ConnectionsByPortCarryTheirFramingBothWays)
{
    AllowEndpoints("127.0.0.1:23 127.0.0.1:4992 127.0.0.1:5060 127.0.0.1:1");
    Register();
    struct Case {
        uint16_t port;
        uint8_t extra;
        Bytes fromEndpoint;  // one message in the endpoint's framing
    };
    const std::vector<Case> cases = {
        {23, 3, {'l', 's', '\r', '\n'}},
        {4992, 4, {0, 3, 'a', 'b', 'c'}},
        {5060, 2, {0, 0, 0, 12, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    uint16_t proxyId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        Fd stub = TcpListen(kEndpointIp, c.port);
        const Bytes response = Create(kEndpointIp, c.port, ++proxyId);
        ASSERT_EQ(response.size(), 29u);
        EXPECT_EQ(Bytes(response.begin(), response.begin() + 5), (Bytes {1, 3, 1, 0, 29}));
        EXPECT_EQ(Get16(response, 25), proxyId);
        EXPECT_EQ(Get16(response, 27), 1);
        const uint16_t handle = Get16(response, 23);
        Fd endpoint = AcceptWithin(stub.Get(), 5000);
        ASSERT_GE(endpoint.Get(), 0);

        // Endpoint to server: written in two pieces, forwarded as one signal.
        const size_t half = c.fromEndpoint.size() / 2;
        WriteAll(endpoint.Get(), Bytes(c.fromEndpoint.begin(), c.fromEndpoint.begin() + half));
        usleep(20000);
        WriteAll(endpoint.Get(), Bytes(c.fromEndpoint.begin() + half, c.fromEndpoint.end()));
        Bytes signal = m_server.ReadMessage();
        if (c.port == 23 && signal.size() < 25 + c.fromEndpoint.size()) {
            // Raw bytes have no framing: the second piece comes as its own signal.
            const Bytes more = m_server.ReadMessage();
            signal.insert(signal.end(), more.begin() + 25, more.end());
        }
        ASSERT_GE(signal.size(), 25u);
        EXPECT_EQ(signal[0], 0);
        EXPECT_EQ(signal[1], 1);
        EXPECT_EQ(signal[2], c.extra);
        EXPECT_EQ(Get16(signal, 23), handle);
        EXPECT_EQ(Bytes(signal.begin() + 25, signal.end()), c.fromEndpoint);

        // Server to endpoint.
        const Bytes down = {'h', 'e', 'l', 'l', 'o'};
        m_server.Send(TcpSignal(kEndpointIp, c.port, handle, down));
        EXPECT_EQ(ReadExactly(endpoint.Get(), down.size(), talvix::test::kSlowWaitMs), down);

        // The endpoint closing: the relay drops the connection, telling nobody.
        endpoint.Reset();
        RoundTrip();
    }
}

TEST_F(RelayTunnel, EndpointLengthThatDoesNotFitClosesTheConnection)
{
    AllowEndpoints("127.0.0.1");
    Register();
    for (const Bytes& bad : {Bytes {0, 0, 0, 3}, Bytes {0, 0, 0x04, 0x01}}) {
        Fd stub = TcpListen(kEndpointIp, 5060);
        const Bytes response = Create(kEndpointIp, 5060, 1);
        ASSERT_EQ(Get16(response, 27), 1);
        Fd endpoint = AcceptWithin(stub.Get(), 5000);
        ASSERT_GE(endpoint.Get(), 0);
        WriteAll(endpoint.Get(), bad);
        EXPECT_TRUE(ReadExactly(endpoint.Get(), 1, 5000).empty());  // closed by the relay
        RoundTrip();  // and nothing went to the server
    }
}

TEST_F(RelayTunnel, DefaultAllowListReachesNothingButTheServer)
{
    Register();  // no allow-list value: only 127.0.0.2
    WaitForMediaRelay();
    Fd stub = TcpListen(kEndpointIp, 5060);
    Fd udpStub = UdpBind(kEndpointIp, 5060);
    const Bytes response = Create(kEndpointIp, 5060, 0x4242);
    ASSERT_EQ(response.size(), 29u);
    EXPECT_EQ(Get16(response, 25), 0x4242);
    EXPECT_EQ(Get16(response, 27), 0);
    m_server.Send(UdpSignal(kEndpointIp, 5060, {'u'}));
    RoundTrip();
    EXPECT_FALSE(WaitReadable(stub.Get(), 0));
    EXPECT_FALSE(WaitReadable(udpStub.Get(), 0));
    // A media datagram for the stub is dropped; one for the server's own
    // address goes, and comes after it.
    Fd serverOther = UdpBind(kServerIp, 7003);
    SendDatagram(m_server.Media(), MediaPrefixed(kEndpointIp, 5060, {'m'}), kEndpointIp, kMediaPort);
    SendDatagram(m_server.Media(), MediaPrefixed(kServerIp, 7003, {'s'}), kEndpointIp, kMediaPort);
    EXPECT_EQ(ReceiveDatagram(serverOther.Get(), 5000), Bytes {'s'});
    EXPECT_FALSE(WaitReadable(udpStub.Get(), 0));
}

TEST_F(RelayTunnel, UnknownHandlesAreIgnored)
{
    AllowEndpoints("127.0.0.1");
    Register();
    // Every small handle but the relay's own endpoint connections, the
    // tunnel's own among them: none is written to, none is closed.
    for (uint16_t handle = 0; handle < 200; ++handle) {
        m_server.Send(TcpSignal(kEndpointIp, 5060, handle, {1, 3, 0, 0, 9, 0, 0, 0, 0}));
        m_server.Send(CloseRequest(handle));
    }
    RoundTrip();
    EXPECT_EQ(m_library->isRegistered(), 1);
    EXPECT_FALSE(WaitReadable(m_server.Tunnel(), 0));
}

TEST_F(RelayTunnel, UdpSignalsBothWays)
{
    AllowEndpoints("127.0.0.1:5070");
    Register();
    ASSERT_TRUE(WaitFor([] { return UdpPortBound(kUdpSignalPort); }));
    Fd phone = UdpBind(kEndpointIp, 5070);
    SendDatagram(phone.Get(), {'R', 'E', 'G'}, kEndpointIp, kUdpSignalPort);
    const Bytes up = m_server.ReadMessage();
    ASSERT_EQ(up.size(), 26u);
    EXPECT_EQ(Bytes(up.begin(), up.begin() + 5), (Bytes {0, 0, 0, 0, 26}));
    EXPECT_EQ(IpAt(up, 5), kEndpointIp);
    EXPECT_EQ(Get16(up, 21), 5070);
    EXPECT_EQ(Bytes(up.begin() + 23, up.end()), (Bytes {'R', 'E', 'G'}));

    m_server.Send(UdpSignal(kEndpointIp, 5070, {'2', '0', '0'}));
    uint16_t from = 0;
    EXPECT_EQ(ReceiveDatagram(phone.Get(), 5000, &from), (Bytes {'2', '0', '0'}));
    EXPECT_EQ(from, kUdpSignalPort);
}

TEST_F(RelayTunnel, MediaRelayedWithItsPrefixShortOnesDroppedAndProbes)
{
    AllowEndpoints("127.0.0.1:6000");
    Register();
    WaitForMediaRelay();
    Fd phone = UdpBind(kEndpointIp, 6000);

    // Server to endpoint: a short datagram is dropped, the next one arrives.
    SendDatagram(m_server.Media(), Bytes(17, 'x'), kEndpointIp, kMediaPort);
    SendDatagram(m_server.Media(), MediaPrefixed(kEndpointIp, 6000, {'r', 't', 'p'}), kEndpointIp, kMediaPort);
    uint16_t from = 0;
    EXPECT_EQ(ReceiveDatagram(phone.Get(), 5000, &from), (Bytes {'r', 't', 'p'}));
    EXPECT_EQ(from, kMediaPort);

    // Endpoint to server, on the control socket.
    SendDatagram(phone.Get(), {'c', 't', 'l'}, kEndpointIp, kControlPort);
    EXPECT_EQ(ReceiveDatagram(m_server.Control(), 5000), MediaPrefixed(kEndpointIp, 6000, {'c', 't', 'l'}));

    // A NAT probe: one datagram to the media port, four to the control port.
    m_server.Send(MediaNatRequest(0x0102, 3));
    const Bytes nat = {1, 2, 0, 3};
    EXPECT_EQ(ReceiveDatagram(m_server.Media(), 5000), nat);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReceiveDatagram(m_server.Control(), 5000), nat) << i;

    // Probes at a short period, on both sockets.
    const Bytes probe = {'K', 'a', 'v', 'e', 'n', 'p', 'o', 'r', 't', 0};
    ASSERT_GT(m_library->mrStartMediaProbe(30), 0);
    EXPECT_EQ(ReceiveDatagram(m_server.Media(), 5000), probe);
    EXPECT_EQ(ReceiveDatagram(m_server.Control(), 5000), probe);
}

TEST_F(RelayTunnel, BadTunnelLengthsReconnectAndRegister)
{
    AllowEndpoints("127.0.0.1");
    Register();
    // Three re-opens per process: each bad length is one.
    for (const Bytes& bad : {Header(1, 2, 0, 4), Header(1, 2, 0, 0), Header(1, 2, 0, 2049)}) {
        m_server.Send(bad);
        ASSERT_TRUE(m_server.Accept());
        const Bytes request = m_server.ReadMessage();
        ASSERT_EQ(request.size(), 43u);
        EXPECT_EQ(request[1], 2);
    }
    EXPECT_EQ(g_registerCalls.load(), 1);
}

TEST_F(RelayTunnel, ServerClosingTheTunnelReconnectsAtMostThreeTimes)
{
    AllowEndpoints("127.0.0.1");
    Register();
    for (int reopen = 0; reopen < 3; ++reopen) {
        m_server.CloseTunnel();
        ASSERT_TRUE(m_server.Accept()) << reopen;
        EXPECT_EQ(m_server.ReadMessage().size(), 43u) << reopen;
    }
    m_server.CloseTunnel();
    EXPECT_FALSE(m_server.Accept(1500));
    // The loader's process lives on; the relays still run.
    EXPECT_EQ(m_library->isRegistered(), 1);
}

TEST_F(RelayTunnel, ClosingTheTunnelEndsAReconnectThatWaits)
{
    AllowEndpoints("127.0.0.1");
    Register();
    const Fd filler = StartAReconnectThatWaits();
    const auto closeTunnel = reinterpret_cast<int (*)()>(m_library->Symbol("closeTunnelSocket"));
    auto closing = std::async(std::launch::async, closeTunnel);
    ASSERT_EQ(closing.wait_for(kPrompt), std::future_status::ready);
    // The connect ended with it.
    EXPECT_TRUE(WaitFor([] { return !ConnectWaitingFor(kTunnelPort); }, 5000));
}

TEST_F(RelayTunnel, UnloadingEndsAReconnectThatWaits)
{
    AllowEndpoints("127.0.0.1");
    Register();
    const Fd filler = StartAReconnectThatWaits();
    auto unloading = std::async(std::launch::async, [this] { m_library.reset(); });
    ASSERT_EQ(unloading.wait_for(kPrompt), std::future_status::ready);
    EXPECT_FALSE(ConnectWaitingFor(kTunnelPort));
    EXPECT_EQ(ThreadCount(), m_threadsBefore);
}

TEST_F(RelayTunnel, ClosingTheTunnelEndsASendThatWaits)
{
    AllowEndpoints("127.0.0.1");
    Register();
    const auto deliver = reinterpret_cast<int (*)(const uint8_t*, int)>(m_library->Symbol("tcspcDeliverMsg"));
    const auto closeTunnel = reinterpret_cast<int (*)()>(m_library->Symbol("closeTunnelSocket"));
    // The server reads nothing more and keeps a small receive buffer: the
    // loader's signals fill the tunnel's buffers and its next send waits.
    const int small = 1;  // the least the system allows
    ASSERT_EQ(::setsockopt(m_server.Tunnel(), SOL_SOCKET, SO_RCVBUF, &small, sizeof(small)), 0);
    std::atomic<bool> closed {false};
    std::atomic<pid_t> sender {0};
    auto sending = std::async(std::launch::async, [&] {
        sender = static_cast<pid_t>(::syscall(SYS_gettid));
        const Bytes message = UdpSignal(kEndpointIp, 5060, Bytes(1000, 'x'));
        for (int i = 0; i < 20000 && !closed; ++i)
            deliver(message.data(), static_cast<int>(message.size()));
    });
    ASSERT_TRUE(WaitFor([&] { return sender != 0 && WaitsInSend(sender); }));
    auto closing = std::async(std::launch::async, closeTunnel);
    ASSERT_EQ(closing.wait_for(kPrompt), std::future_status::ready);
    closed = true;
    EXPECT_EQ(sending.wait_for(kPrompt), std::future_status::ready);
    // The tunnel is closed, not re-opened.
    EXPECT_FALSE(m_server.Accept(1500));
}

TEST_F(RelayTunnel, UnloadingEndsASendThatWaits)
{
    AllowEndpoints("127.0.0.1:5070");
    Register();
    ASSERT_TRUE(WaitFor([] { return UdpPortBound(kUdpSignalPort); }));
    const int small = 1;  // the least the system allows
    ASSERT_EQ(::setsockopt(m_server.Tunnel(), SOL_SOCKET, SO_RCVBUF, &small, sizeof(small)), 0);
    // The library's own thread forwards the phone's datagrams into a tunnel
    // the server no longer reads, until its send waits.
    Fd phone = UdpBind(kEndpointIp, 5070);
    const Bytes datagram(1000, 'x');
    ASSERT_TRUE(WaitFor([&] {
        SendDatagram(phone.Get(), datagram, kEndpointIp, kUdpSignalPort);
        return SomeThreadWaitsInSend();
    }));
    auto unloading = std::async(std::launch::async, [this] { m_library.reset(); });
    ASSERT_EQ(unloading.wait_for(kPrompt), std::future_status::ready);
    EXPECT_EQ(ThreadCount(), m_threadsBefore);
}

TEST_F(RelayTunnel, RegisterCallbackMayCloseTheTunnel)
{
    AllowEndpoints("127.0.0.1");
    m_library = std::make_unique<RelayLibrary>();
    g_closeTunnel = reinterpret_cast<int (*)()>(m_library->Symbol("closeTunnelSocket"));
    m_library->RegisterCallback(&CloseOnRegistered);
    ASSERT_EQ(m_library->tcspcInit(kServerIp, kTunnelPort), 0);
    ASSERT_TRUE(m_server.Accept());
    ASSERT_EQ(m_server.ReadMessage().size(), 43u);
    m_server.Send(RegisterResponse(kServerMediaPort, kServerControlPort, 1));
    ASSERT_TRUE(WaitFor([] { return g_registerCalls.load() == 1; }));
    // The server sees its tunnel closed, and it is not opened again.
    EXPECT_TRUE(m_server.ReadMessage(5000).empty());
    EXPECT_FALSE(m_server.Accept(1500));
    EXPECT_EQ(m_library->isRegistered(), 1);
    WaitForMediaRelay();
}

TEST_F(RelayTunnel, SignalPortTakenLeavesTheHostRunning)
{
    AllowEndpoints("127.0.0.1");
    Fd taken = UdpBind(kEndpointIp, kUdpSignalPort);
    Register();
    WaitForMediaRelay();
    EXPECT_FALSE(TcpPortListening(kTcpSignalPort));
    m_server.Send(MediaNatRequest(1, 1));
    EXPECT_EQ(ReceiveDatagram(m_server.Media(), 5000).size(), 4u);
}

TEST_F(RelayTunnel, EarlyResetClientLeavesTheListenerListening)
{
    AllowEndpoints("127.0.0.1");
    Register();
    ASSERT_TRUE(WaitFor([] { return TcpPortListening(kTcpSignalPort); }));
    for (int i = 0; i < 3; ++i) {
        Fd early = TcpConnect(kEndpointIp, kTcpSignalPort);
        ASSERT_GE(early.Get(), 0);
        const linger reset {1, 0};
        ::setsockopt(early.Get(), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    }
    Fd phone = TcpConnect(kEndpointIp, kTcpSignalPort);
    ASSERT_GE(phone.Get(), 0);
    const Bytes message = {0, 0, 0, 6, 'o', 'k'};
    WriteAll(phone.Get(), message);
    const Bytes signal = m_server.ReadMessage();
    ASSERT_EQ(signal.size(), 25u + message.size());
    EXPECT_EQ(Bytes(signal.begin() + 25, signal.end()), message);
    EXPECT_TRUE(TcpPortListening(kTcpSignalPort));
    // And the server's answer reaches that connection by its handle.
    m_server.Send(TcpSignal(kEndpointIp, 0, Get16(signal, 23), {'y', 'e', 's'}));
    EXPECT_EQ(ReadExactly(phone.Get(), 3, talvix::test::kSlowWaitMs), (Bytes {'y', 'e', 's'}));
}

TEST_F(RelayTunnel, UnloadingLeavesNoThreadAndNoPort)
{
    AllowEndpoints("127.0.0.1");
    Register();
    WaitForMediaRelay();
    ASSERT_GT(m_library->mrStartMediaProbe(1000), 0);
    EXPECT_GT(ThreadCount(), m_threadsBefore);
    m_library.reset();
    EXPECT_EQ(ThreadCount(), m_threadsBefore);
    EXPECT_FALSE(UdpPortBound(kMediaPort));
    EXPECT_FALSE(UdpPortBound(kUdpSignalPort));
    EXPECT_FALSE(TcpPortListening(kTcpSignalPort));
    // The server sees its tunnel closed.
    EXPECT_TRUE(m_server.ReadMessage(5000).empty());
}

TEST_F(RelayTunnel, TrafficFromSendersOffTheAllowListIsDropped)
{
    // The phone at 127.0.0.1 is on the list; a stranger on the same network
    // (127.0.0.3) reaches every relay port but must get nothing relayed.
    constexpr const char* kStrangerIp = "127.0.0.3";
    AllowEndpoints("127.0.0.1:5070");
    Register();
    WaitForMediaRelay();
    ASSERT_TRUE(WaitFor([] { return UdpPortBound(kUdpSignalPort) && TcpPortListening(kTcpSignalPort); }));
    Fd stranger = UdpBind(kStrangerIp, 5070);
    Fd phone = UdpBind(kEndpointIp, 5070);

    // Each port reads its datagrams in order: the stranger's come first, so
    // the phone's arriving first shows they were dropped.
    for (const uint16_t port : {kUdpSignalPort, kMediaPort, kControlPort}) {
        SCOPED_TRACE(port);
        SendDatagram(stranger.Get(), {'x'}, kEndpointIp, port);
        SendDatagram(phone.Get(), {'p'}, kEndpointIp, port);
    }
    const Bytes signal = m_server.ReadMessage();
    ASSERT_EQ(signal.size(), 24u);
    EXPECT_EQ(IpAt(signal, 5), kEndpointIp);
    EXPECT_EQ(signal.back(), 'p');
    EXPECT_EQ(ReceiveDatagram(m_server.Media(), 5000), MediaPrefixed(kEndpointIp, 5070, {'p'}));
    EXPECT_EQ(ReceiveDatagram(m_server.Control(), 5000), MediaPrefixed(kEndpointIp, 5070, {'p'}));

    // A TCP connection of the stranger is closed at once, its bytes unsent.
    Fd tcpStranger = TcpConnect(kEndpointIp, kTcpSignalPort, kStrangerIp);
    ASSERT_GE(tcpStranger.Get(), 0);
    WriteAll(tcpStranger.Get(), {0, 0, 0, 6, 'n', 'o'});
    EXPECT_TRUE(ReadExactly(tcpStranger.Get(), 1, talvix::test::kSlowWaitMs).empty());
    RoundTrip();
    EXPECT_FALSE(WaitReadable(m_server.Tunnel(), 0));
    EXPECT_FALSE(WaitReadable(m_server.Media(), 0));
    EXPECT_FALSE(WaitReadable(m_server.Control(), 0));
    EXPECT_TRUE(TcpPortListening(kTcpSignalPort));
}

TEST_F(RelayTunnel, SecondInitClosesTheFirstRelaysAndRelaysAgain)
{
    AllowEndpoints("127.0.0.1:5070");
    Register();
    ASSERT_TRUE(WaitFor([] { return UdpPortBound(kUdpSignalPort) && TcpPortListening(kTcpSignalPort); }));

    // The loader starts the tunnel again: a new tunnel, a new registration.
    ASSERT_EQ(m_library->tcspcInit(kServerIp, kTunnelPort), 0);
    ASSERT_TRUE(m_server.Accept());
    ASSERT_EQ(m_server.ReadMessage().size(), 43u);
    m_server.Send(RegisterResponse(kServerMediaPort, kServerControlPort, 1));
    ASSERT_TRUE(WaitFor([] { return g_registerCalls.load() == 2; }));

    // The signal relay runs again on its ports and carries both ways.
    ASSERT_TRUE(WaitFor([] { return TcpPortListening(kTcpSignalPort); }));
    Fd phone = UdpBind(kEndpointIp, 5070);
    SendDatagram(phone.Get(), {'R', 'E', 'G'}, kEndpointIp, kUdpSignalPort);
    const Bytes up = m_server.ReadMessage();
    ASSERT_EQ(up.size(), 26u);
    EXPECT_EQ(Bytes(up.begin() + 23, up.end()), (Bytes {'R', 'E', 'G'}));
    Fd tcpPhone = TcpConnect(kEndpointIp, kTcpSignalPort);
    ASSERT_GE(tcpPhone.Get(), 0);
    const Bytes message = {0, 0, 0, 6, 'o', 'k'};
    WriteAll(tcpPhone.Get(), message);
    const Bytes signal = m_server.ReadMessage();
    ASSERT_EQ(signal.size(), 25u + message.size());
    m_server.Send(UdpSignal(kEndpointIp, 5070, {'2', '0', '0'}));
    EXPECT_EQ(ReceiveDatagram(phone.Get(), 5000), (Bytes {'2', '0', '0'}));
}

TEST(RelayTunnelInit, UnreachableServerAnswersMinusOne)
{
    PhoneTempHome home;
    RelayLibrary library;
    EXPECT_EQ(library.tcspcInit(kServerIp, kTunnelPort), -1);  // nobody listens
}

}  // namespace
