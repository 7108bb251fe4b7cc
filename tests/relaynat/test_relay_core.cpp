// The relay library's pieces on their own: tunnel messages, stream framing,
// the registration list and scheduler passes, the allow-list, and who closes
// the tunnel's sockets.
#include "EndpointAllowList.h"
#include "FramedStream.h"
#include "TunnelClient.h"
#include "TunnelMessages.h"
#include "XtlScheduler.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The layout adds up as 5 header bytes, the 16-byte field at 5, the 16-byte address text at 21 and
// 6 zero bytes at 37: 5 + 16 + 16 + 6 = 43. Byte 4 carries that total.
TEST(TunnelMessages, RegisterRequestIs43BytesWithZeroTail)
{
    uint8_t field[16] = "talvix-relay";
    uint8_t out[64];
    // A non-zero fill, so that the zeros checked below must have been written by the builder.
    std::memset(out, 0xee, sizeof(out));
    ASSERT_EQ(tunnel::BuildRegisterRequest(field, "10.1.2.3", out), 43u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[4], 43);
    EXPECT_EQ(0, std::memcmp(out + 5, field, 16));
    EXPECT_EQ(tunnel::GetIpText(out + 21), "10.1.2.3");
    for (int i = 37; i < 43; ++i)
        EXPECT_EQ(out[i], 0) << i;
}

// A TCP signal has its address text at 5, port at 21, handle at 23 and payload from 25, so three
// payload bytes make 28. A UDP signal has no handle: its payload starts at 23 and the same three
// bytes make 26.
TEST(TunnelMessages, SignalsCarryEndpointHandleAndExtraByPort)
{
    struct Case {
        uint16_t port;
        uint8_t extra;
    };
    const Bytes payload = {'a', 'b', 'c'};
    for (const Case& c : {Case {23, 3}, Case {4992, 4}, Case {5060, 2}, Case {3720, 2}}) {
        uint8_t out[2048];
        const size_t n = tunnel::BuildTcpSignal(MakeXtlAddress("127.0.0.1", c.port), 0x1234, payload.data(),
                                                payload.size(), out);
        ASSERT_EQ(n, 28u);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[1], 1);
        EXPECT_EQ(out[2], c.extra) << c.port;
        EXPECT_EQ(tunnel::Get16(out + 3), 28);
        EXPECT_EQ(tunnel::GetIpText(out + 5), "127.0.0.1");
        EXPECT_EQ(tunnel::Get16(out + 21), c.port);
        EXPECT_EQ(tunnel::Get16(out + 23), 0x1234);
        EXPECT_EQ(Bytes(out + 25, out + 28), payload);
    }
    uint8_t out[2048];
    ASSERT_EQ(tunnel::BuildUdpSignal(MakeXtlAddress("192.168.0.9", 5060), payload.data(), payload.size(), out), 26u);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes {0, 0, 0, 0, 26}));
    EXPECT_EQ(tunnel::Get16(out + 21), 5060);
    // A payload that would not fit the peer's 2048-byte buffer is not built.
    Bytes big(2048 - 25 + 1);
    // The payload is 2024 bytes; with the 25 bytes before it the message would take 2049. The
    // builder answers 0 in place of a length, so a caller must check for 0 before sending.
    EXPECT_EQ(tunnel::BuildTcpSignal(MakeXtlAddress("127.0.0.1", 23), 1, big.data(), big.size(), out), 0u);
}

TEST(TunnelMessages, ResponsesEchoTheirIdentity)
{
    uint8_t out[64];
    // The id 0xbeef comes back at 25 and the result at 27, which lets the server match the answer
    // to its request even when the result is 0.
    ASSERT_EQ(tunnel::BuildCreateResponse("127.0.0.1", 0, 0, 0xbeef, 0, out), 29u);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes {1, 3, 1, 0, 29}));
    EXPECT_EQ(tunnel::Get16(out + 25), 0xbeef);
    EXPECT_EQ(tunnel::Get16(out + 27), 0);
    ASSERT_EQ(tunnel::BuildCloseResponse(7, 1, out), 9u);
    EXPECT_EQ(Bytes(out, out + 9), (Bytes {1, 4, 1, 0, 9, 0, 7, 0, 1}));
    // An ip text field without a terminating NUL is no address.
    uint8_t full[16];
    std::memset(full, '1', sizeof(full));
    // All sixteen bytes are '1', so the reader has to stop at the end of the field instead of
    // running on in search of a NUL.
    EXPECT_EQ(tunnel::GetIpText(full), "");
}

// A message one byte too short for its kind decodes to None, so no field is read past the end of
// the data. A register response needs 5 + 2 + 2 + 2 = 11 bytes, and the same message cut to 10 is
// refused.
TEST(TunnelMessages, IncomingMessagesReadOnlyWhatTheyHold)
{
    struct Case {
        Bytes message;
        tunnel::Incoming::Kind kind;
    };
    // The smallest signals: 25 bytes for TCP and 23 for UDP, with no payload. Their length bytes
    // stay 0, so it is the size passed to DecodeIncoming that decides here.
    Bytes tcp(25, 0);
    tcp[1] = 1;
    Bytes udp(23, 0);
    const std::vector<Case> cases = {
        {{1, 2, 0, 0, 11, 0x22, 0xb8, 0x22, 0xb9, 0, 1}, tunnel::Incoming::RegisterResponse},
        {{1, 2, 0, 0, 10, 0x22, 0xb8, 0x22, 0xb9, 0}, tunnel::Incoming::None},
        {{1, 4, 0, 0, 7, 0, 9}, tunnel::Incoming::CloseRequest},
        {{1, 4, 0, 0, 6, 0}, tunnel::Incoming::None},
        {{1, 5, 0, 0, 9, 0, 1, 0, 2}, tunnel::Incoming::MediaNat},
        {{1, 9, 0, 0, 5}, tunnel::Incoming::None},
        {{7, 1, 0, 0, 5}, tunnel::Incoming::None},
        {tcp, tunnel::Incoming::TcpSignal},
        {Bytes(tcp.begin(), tcp.end() - 1), tunnel::Incoming::None},
        {udp, tunnel::Incoming::UdpSignal},
        {{0, 0, 0}, tunnel::Incoming::None},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto in = tunnel::DecodeIncoming(cases[i].message.data(), cases[i].message.size());
        EXPECT_EQ(in.kind, cases[i].kind) << i;
        // With nothing after the fixed part the payload length must be exactly 0; the same
        // subtraction on a shorter message would wrap around.
        if (in.kind == tunnel::Incoming::TcpSignal || in.kind == tunnel::Incoming::UdpSignal)
            EXPECT_EQ(in.payloadLength, 0u);
    }
    const Bytes response = cases[0].message;
    const auto in = tunnel::DecodeIncoming(response.data(), response.size());
    // The ports are big-endian: 0x22b8 is 8888 and 0x22b9 is 8889.
    EXPECT_EQ(in.mediaPort, 8888);
    EXPECT_EQ(in.controlPort, 8889);
    EXPECT_EQ(in.result, 1);
}

// What one stream produced. The messages are copies, so they outlive the assembler, and `bad`
// stays set once any piece was refused.
struct FeedResult {
    std::vector<Bytes> messages;
    bool bad = false;
};

// One assembler takes all the pieces, so a header or body cut off at the end of one piece has to
// be completed by the next. Feeding goes on after a bad length; the cases with one have a single
// piece.
FeedResult FeedPieces(const FrameFormat& format, const std::vector<Bytes>& pieces)
{
    FramedStream assembler(format);
    FeedResult result;
    for (const auto& piece : pieces) {
        if (assembler.Feed(piece.data(), piece.size(), [&](const uint8_t* m, size_t n) {
                result.messages.emplace_back(m, m + n);
            }) == FramedStream::Result::BadLength)
            result.bad = true;
    }
    return result;
}

TEST(FramedStream, TunnelStreamInPiecesAndBadLengths)
{
    // A 5-byte header with its length at offset 3; the length counts the header too, and a frame
    // may take up to 2048 bytes.
    const FrameFormat tunnelFormat {5, 3, true, 2048};
    const Bytes response = {1, 2, 0, 0, 11, 0x23, 0x29, 0x23, 0x2a, 0, 1};
    struct Case {
        const char* name;
        std::vector<Bytes> pieces;
        size_t messages;
        bool bad;
    };
    Bytes two = response;
    two.insert(two.end(), response.begin(), response.end());
    // A length is good from 5 to 2048. The 4 and the 0 do not even cover the header, and a frame
    // of length 0 would never use up any input; 0x0801 is 2049, one more than the buffer holds.
    const std::vector<Case> cases = {
        {"whole", {response}, 1, false},
        {"header split", {{1, 2}, {0, 0}, Bytes(response.begin() + 4, response.end())}, 1, false},
        {"byte by byte", {}, 1, false},
        {"two in one read", {two}, 2, false},
        {"length below header", {{1, 2, 0, 0, 4}}, 0, true},
        {"length zero", {{0, 0, 0, 0, 0}}, 0, true},
        {"length beyond buffer", {{0, 0, 0, 0x08, 0x01}}, 0, true},
        {"largest fits", {}, 1, false},
    };
    // Each case is copied because two of them get their pieces built here.
    for (Case c : cases) {
        if (std::string(c.name) == "byte by byte")
            for (uint8_t b : response)
                c.pieces.push_back({b});
        if (std::string(c.name) == "largest fits") {
            Bytes largest(2048, 0);
            // Bytes 3 and 4 become 0x0800 = 2048, exactly the buffer size, and the frame arrives
            // as 1000 and then 1048 bytes.
            largest[3] = 0x08;
            c.pieces = {Bytes(largest.begin(), largest.begin() + 1000), Bytes(largest.begin() + 1000, largest.end())};
        }
        const FeedResult result = FeedPieces(tunnelFormat, c.pieces);
        EXPECT_EQ(result.messages.size(), c.messages) << c.name;
        EXPECT_EQ(result.bad, c.bad) << c.name;
        // The size test leaves out the "largest fits" case, whose first piece has 1000 bytes and
        // whose message is not `response`.
        if (c.messages == 1 && c.pieces.size() && c.pieces[0].size() < 100)
            EXPECT_EQ(result.messages[0], response) << c.name;
    }
}

TEST(FramedStream, EndpointFramingsStayInsideTheirBuffers)
{
    // The two framings count differently: the 4-byte header has its length at offset 2 and
    // includes itself, while the 2-byte prefix counts only the body. So {0, 0, 0, 12} is a frame
    // of 12 bytes, but {0, 3} is one of 2 + 3 = 5.
    const FrameFormat header4 {4, 2, true, 1024};
    const FrameFormat prefix2 {2, 0, false, 512};
    struct Case {
        const char* name;
        FrameFormat format;
        Bytes stream;
        size_t firstLength;  // 0: none
        bool bad;
    };
    Bytes twelve = {0, 0, 0, 12, 1, 2, 3, 4, 5, 6, 7, 8};
    Bytes body = {0, 3, 'a', 'b', 'c'};
    // 0x0401 is 1025, one more than the 1024-byte buffer.
    Bytes tooLong4 = {0, 0, 0x04, 0x01};
    Bytes tooLong2 = {0x01, 0xff};  // 2 + 511 > 512
    const std::vector<Case> cases = {
        {"header says 12", header4, twelve, 12, false},
        {"header below its own size", header4, {0, 0, 0, 3}, 0, true},
        {"header beyond buffer", header4, tooLong4, 0, true},
        {"prefix and body", prefix2, body, 5, false},
        {"empty body", prefix2, {0, 0}, 2, false},
        {"prefix beyond buffer", prefix2, tooLong2, 0, true},
    };
    for (const Case& c : cases) {
        const FeedResult result = FeedPieces(c.format, {c.stream});
        EXPECT_EQ(result.bad, c.bad) << c.name;
        // An empty body still gives one message, the two prefix bytes alone: a delivered message
        // includes its header or prefix.
        ASSERT_EQ(result.messages.size(), c.firstLength ? 1u : 0u) << c.name;
        if (c.firstLength)
            EXPECT_EQ(result.messages[0], Bytes(c.stream.begin(), c.stream.begin() + c.firstLength)) << c.name;
    }
}

TEST(EndpointAllowList, EntriesAndMatching)
{
    const auto entries = EndpointAllowList::Parse("127.0.0.1:23, 10.0.0.5;bogus 10.0.0.6:0 1.2.3.4:99999 10.0.0.7:x");
    ASSERT_EQ(entries.size(), 2u);
    EndpointAllowList list;
    list.Set(entries);
    struct Case {
        const char* ip;
        uint16_t port;
        bool allowed;
    };
    for (const Case& c : {Case {"127.0.0.1", 23, true}, Case {"127.0.0.1", 24, false}, Case {"10.0.0.5", 1, true},
                          Case {"10.0.0.5", 65535, true}, Case {"10.0.0.6", 5060, false}, Case {"", 0, false}})
        EXPECT_EQ(list.Allows(c.ip, c.port), c.allowed) << c.ip << ":" << c.port;
}

// Scheduler passes on a scheduler of the test's own (no thread).

std::map<int, int> g_calls;  // socket -> callbacks
// Socket and event kind of each callback, in the order they ran.
std::vector<std::pair<int, int>> g_order;
// What Count answers the scheduler; -1 makes it close the socket.
int g_answer = 0;

// The callback is a plain function with no object behind it, so it records into globals. It never
// reads from the socket, which therefore stays readable for later passes.
int Count(int sock, int kind)
{
    ++g_calls[sock];
    g_order.emplace_back(sock, kind);
    return g_answer;
}

// A connected TCP pair on the loopback, made on one thread: the kernel completes the connect
// through the listener's queue before anyone accepts.
struct ConnectedPair {
    int listener = -1, client = -1, server = -1;
    ConnectedPair()
    {
        listener = xtlOpenAndBind(0, MakeXtlAddress("127.0.0.1", 0));
        xtlTcpListen(listener, 1);
        XtlAddress address {};
        // The listener was bound to port 0, so the port the system picked has to be read back
        // before connecting.
        xtlGetSockAddr(listener, &address);
        client = xtlOpen(0);
        EXPECT_EQ(xtlConnect(client, address), 0);
        server = xtlAccept(listener, nullptr);
    }
    ~ConnectedPair()
    {
        // A test may have let the scheduler close one of these already; F_GETFD fails on a closed
        // number, which is then skipped.
        for (int fd : {listener, client, server})
            if (fd >= 0 && fcntl(fd, F_GETFD) != -1)
                ::close(fd);
    }
};

class SchedulerPass : public ::testing::Test {
protected:
    // The callbacks' globals outlive a test, so what an earlier one left must go before each test.
    void SetUp() override
    {
        g_calls.clear();
        g_order.clear();
        g_answer = 0;
    }
    XtlScheduler m_scheduler;
};

TEST_F(SchedulerPass, ConnectedEventRunsOnceAndLeavesTheReadNode)
{
    ConnectedPair pair;
    m_scheduler.Register(pair.client, XTL_EVENT_READ, Count, nullptr);
    m_scheduler.Register(pair.client, XTL_EVENT_CONNECTED, Count, nullptr);
    // RunPass answers the number of callbacks it ran; the loop goes on until a pass has run one.
    while (m_scheduler.RunPass(1000) == 0) {
    }
    // The peer has sent nothing yet, so the read node of the same socket must not have run.
    ASSERT_EQ(g_order, (std::vector<std::pair<int, int>> {{pair.client, XTL_EVENT_CONNECTED}}));
    ASSERT_NE(m_scheduler.Head(), nullptr);
    EXPECT_EQ(m_scheduler.Head()->kind, XTL_EVENT_READ);
    EXPECT_EQ(m_scheduler.Head()->next, nullptr);
    // Readable now: the read node runs; the connected node is gone.
    ASSERT_EQ(::write(pair.server, "x", 1), 1);
    while (m_scheduler.RunPass(1000) == 0) {
    }
    EXPECT_EQ(g_order.back(), std::make_pair(pair.client, int(XTL_EVENT_READ)));
}

TEST_F(SchedulerPass, UnregisteringAKindKeepsTheSocketOpen)
{
    ConnectedPair pair;
    m_scheduler.Register(pair.client, XTL_EVENT_READ, Count, nullptr);
    m_scheduler.Register(pair.client, XTL_EVENT_CONNECTED, Count, nullptr);
    // Naming a kind removes only that node. The kind -1, used further down, removes all of the
    // socket's nodes and closes the socket.
    EXPECT_EQ(m_scheduler.Unregister(pair.client, XTL_EVENT_CONNECTED), 0);
    EXPECT_NE(fcntl(pair.client, F_GETFD), -1);
    ASSERT_NE(m_scheduler.Head(), nullptr);
    EXPECT_EQ(m_scheduler.Head()->kind, XTL_EVENT_READ);
    EXPECT_EQ(m_scheduler.Unregister(pair.client, -1), 0);
    EXPECT_EQ(fcntl(pair.client, F_GETFD), -1);
    EXPECT_EQ(m_scheduler.Unregister(pair.client, -1), -1);  // the list is empty
}

TEST_F(SchedulerPass, MinusOneClosesTheSocketAndEndsThePass)
{
    ConnectedPair first, second;
    std::set<int> closed;
    // The observer lambda captures nothing, so it reaches the test's set through a static pointer.
    static std::set<int>* s_closed;
    s_closed = &closed;
    m_scheduler.SetCloseObserver([](int sock) { s_closed->insert(sock); });
    m_scheduler.Register(first.server, XTL_EVENT_READ, Count, nullptr);
    m_scheduler.Register(second.server, XTL_EVENT_READ, Count, nullptr);
    ASSERT_EQ(::write(first.client, "x", 1), 1);
    ASSERT_EQ(::write(second.client, "x", 1), 1);
    g_answer = -1;
    int calls = 0;
    while ((calls = m_scheduler.RunPass(1000)) == 0) {
    }
    // Both sockets are readable, yet the pass ends after the first callback: its -1 closed a
    // socket, and the second socket waits for a later pass.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(closed.size(), 1u);
    std::vector<int> readSet, writeSet;
    m_scheduler.WatchSets(&readSet, &writeSet);
    EXPECT_EQ(readSet.size(), 1u);
    // Which of the two ran first is left open; the one still watched just must not be the closed
    // one.
    EXPECT_EQ(closed.count(readSet[0]), 0u);
}

// 65 is one more than a pass can watch. Every pipe holds a byte that Count never reads, so all
// stay readable, and a scheduler that always picked the same 64 would never serve the last one.
TEST_F(SchedulerPass, SixtyFiveSocketsWatchedAtMost64PerPassAndAllServed)
{
    std::vector<int> pipes;
    for (int i = 0; i < 65; ++i) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
        pipes.push_back(fds[1]);
        m_scheduler.Register(fds[0], XTL_EVENT_READ, Count, nullptr);
    }
    std::vector<int> readSet, writeSet;
    m_scheduler.WatchSets(&readSet, &writeSet);
    EXPECT_EQ(readSet.size(), 64u);
    EXPECT_EQ(std::set<int>(readSet.begin(), readSet.end()).size(), 64u);
    int passes = 0;
    // The limit of ten passes makes a starved socket fail the test instead of hanging it.
    while (g_calls.size() < 65 && passes < 10) {
        EXPECT_LE(m_scheduler.RunPass(1000), 64);
        ++passes;
    }
    EXPECT_EQ(g_calls.size(), 65u);
    // The read ends were handed to the scheduler and go with it; the test closes only the write
    // ends.
    m_scheduler.CloseAll();
    for (int fd : pipes)
        ::close(fd);
}

TEST_F(SchedulerPass, ExceptKeepsExactlyTheListedSockets)
{
    std::vector<int> socks;
    for (int i = 0; i < 4; ++i) {
        socks.push_back(xtlOpen(1));
        m_scheduler.Register(socks.back(), XTL_EVENT_READ, Count, nullptr);
    }
    // This socket now has two nodes. Both must survive, which is why the check below uses a
    // multiset.
    m_scheduler.Register(socks[1], XTL_EVENT_CONNECTED, Count, nullptr);
    const int keep[] = {socks[1], socks[3]};
    m_scheduler.UnregisterAllExcept(keep, 2);
    std::multiset<int> left;
    for (XtlRbNode* node = m_scheduler.Head(); node; node = node->next)
        left.insert(node->sock);
    EXPECT_EQ(left, (std::multiset<int> {socks[1], socks[1], socks[3]}));
    EXPECT_EQ(fcntl(socks[0], F_GETFD), -1);
    EXPECT_NE(fcntl(socks[3], F_GETFD), -1);
    m_scheduler.CloseAll();
    EXPECT_EQ(m_scheduler.Head(), nullptr);
}

/// A callback that waits until released, noting whether its socket was
/// still open when it went on.
struct WaitingCallback {
    static int Run(int sock, int)
    {
        s_self->ran = true;
        // A promise can be set only once, and a second run would throw. The thread that runs the
        // passes therefore stops as soon as `ran` is set.
        s_self->entered.set_value();
        s_self->release.wait();
        s_self->openWhenReleased = fcntl(sock, F_GETFD) != -1;
        return 0;
    }
    // The scheduler takes a plain function, so Run finds its object here; it must be set before
    // the callback is registered.
    static WaitingCallback* s_self;
    std::promise<void> entered;
    std::shared_future<void> release;
    std::atomic<bool> ran {false};
    // Needs no atomic: it is written before the callback returns and read after the thread running
    // the pass has been joined.
    bool openWhenReleased = false;
};
WaitingCallback* WaitingCallback::s_self = nullptr;

TEST_F(SchedulerPass, ACallbackThatWaitsLeavesTheListFreeAndItsSocketOpen)
{
    constexpr auto kPrompt = std::chrono::seconds(10);
    ConnectedPair pair;
    std::promise<void> release;
    WaitingCallback waiting;
    waiting.release = release.get_future().share();
    WaitingCallback::s_self = &waiting;
    auto entered = waiting.entered.get_future();
    m_scheduler.Register(pair.server, XTL_EVENT_READ, &WaitingCallback::Run, nullptr);
    ASSERT_EQ(::write(pair.client, "x", 1), 1);
    std::thread pass([this, &waiting] {
        for (int i = 0; i < 100 && !waiting.ran; ++i)
            m_scheduler.RunPass(100);
    });
    // A failed ASSERT returns from the test early. This then frees the callback and joins the
    // thread; destroying a thread that is still joinable would end the process.
    struct Ending {
        std::promise<void>& release;
        std::thread& pass;
        ~Ending()
        {
            release.set_value();
            pass.join();
        }
    } ending {release, pass};

    ASSERT_EQ(entered.wait_for(kPrompt), std::future_status::ready);
    // Another thread unregisters and closes the socket while its callback waits.
    auto closing = std::async(std::launch::async, [this, &pair] { return m_scheduler.Unregister(pair.server, -1); });
    // The callback is still blocked at this point, so Unregister can return only if the list's
    // lock is not held while callbacks run.
    ASSERT_EQ(closing.wait_for(kPrompt), std::future_status::ready);
    EXPECT_EQ(m_scheduler.Head(), nullptr);
    // The number stays taken until the callback is done with it.
    EXPECT_NE(fcntl(pair.server, F_GETFD), -1);
    release.set_value();
    // Ending will still call set_value and join at the end of the test, and either would throw if
    // done twice on the same object. A new promise and a thread that does nothing take their
    // places.
    release = std::promise<void>();
    pass.join();
    pass = std::thread([] {});
    EXPECT_TRUE(waiting.openWhenReleased);
    // The close put off during the callback has taken place by the time the pass is over.
    EXPECT_EQ(fcntl(pair.server, F_GETFD), -1);
}

bool IsOpen(int fd)
{
    return fcntl(fd, F_GETFD) != -1;
}

/// Gives the free descriptor number `number` to a new socket, as the next
/// socket the process opens would get it. `number` on success.
int ReuseNumber(int number)
{
    const int fresh = xtlOpen(1);
    if (fresh < 0 || fresh == number)
        return fresh;  // the lowest free number: most often the one just closed
    // Another number below this one was free and was given out first, so the socket is copied onto
    // the wanted number and the first descriptor closed.
    const int result = ::dup2(fresh, number);
    ::close(fresh);
    return result;
}

// A re-registration closes a socket it did not keep; whoever retires that
// socket later must not close its number again: by then it may be another
// socket's.
struct ReusedCase {
    const char* name;
    bool adopted;         // handed over by an owner before it was registered
    bool reuseRegistered; // the number's new socket is registered too
};

TEST_F(SchedulerPass, ANumberTheSchedulerClosedIsNotClosedAgain)
{
    const int owner = 0;
    for (const ReusedCase& c : {ReusedCase {"registered; the new socket is not", false, false},
                                ReusedCase {"adopted; the new socket is registered by another", true, true},
                                ReusedCase {"adopted; the new socket is not registered", true, false}}) {
        SCOPED_TRACE(c.name);
        const int sock = xtlOpen(1);
        ASSERT_GE(sock, 0);
        if (c.adopted)
            m_scheduler.Adopt(sock, &owner);
        m_scheduler.Register(sock, XTL_EVENT_READ, Count, nullptr);
        // An empty list keeps nothing, so this closes the socket and frees its number.
        m_scheduler.UnregisterAllExcept(nullptr, 0);
        ASSERT_FALSE(IsOpen(sock));
        ASSERT_EQ(ReuseNumber(sock), sock);
        if (c.reuseRegistered)
            m_scheduler.Register(sock, XTL_EVENT_READ, Count, nullptr);
        // The old claim ended when the scheduler closed the socket. The answer must be -1 even
        // when the number is registered again, because that registration belongs to the new
        // socket.
        EXPECT_EQ(m_scheduler.Close(sock, c.adopted ? &owner : nullptr), -1);
        EXPECT_TRUE(IsOpen(sock));
        EXPECT_EQ(m_scheduler.IsRegistered(sock), c.reuseRegistered);
        m_scheduler.Clear();
        ::close(sock);
    }
}

TEST_F(SchedulerPass, AnAdoptedSocketIsClosedOnceAndOnlyForItsOwner)
{
    // Owners are told apart by address, not by value: both are 0 here and still count as
    // different.
    const int owner = 0, other = 0;
    const int sock = xtlOpen(0);
    m_scheduler.Adopt(sock, &owner);
    EXPECT_TRUE(m_scheduler.Owns(sock));
    EXPECT_EQ(m_scheduler.Close(sock, &other), -1);
    EXPECT_EQ(m_scheduler.Close(sock), -1);
    EXPECT_TRUE(IsOpen(sock));
    // Registering it (the tunnel's watch once connected) keeps its owner.
    m_scheduler.Register(sock, XTL_EVENT_READ, Count, nullptr);
    // Registering must not wipe the owner; if it did, this call without one would close the
    // socket.
    EXPECT_EQ(m_scheduler.Close(sock), -1);
    EXPECT_EQ(m_scheduler.Close(sock, &owner), 0);
    EXPECT_FALSE(IsOpen(sock));
    EXPECT_FALSE(m_scheduler.Owns(sock));
    EXPECT_FALSE(m_scheduler.IsRegistered(sock));
    ASSERT_EQ(ReuseNumber(sock), sock);
    // The first successful close also ended the ownership, so even the right owner cannot reach
    // the socket that now has the number.
    EXPECT_EQ(m_scheduler.Close(sock, &owner), -1);
    EXPECT_TRUE(IsOpen(sock));
    ::close(sock);
}

TEST_F(SchedulerPass, ExceptAsksForTheKeptSocketsUnderTheListsLock)
{
    // A socket registered while the kept ones are asked for (a new tunnel
    // socket of an Init on another thread) is registered after the removals:
    // it stays open and watched.
    const int late = xtlOpen(1);
    // Declared outside the lambda on purpose: the future of std::async waits for its thread when
    // destroyed. Inside the lambda that wait would happen with the list's lock held, while the
    // thread waits for that same lock.
    std::future<int> registering;
    m_scheduler.UnregisterAllExcept([&] {
        registering = std::async(std::launch::async,
                                 [&] { return m_scheduler.Register(late, XTL_EVENT_READ, Count, nullptr); });
        // Time for the other thread to reach the list, if it could.
        registering.wait_for(std::chrono::milliseconds(200));
        // Nothing is kept, so a registration that got in before the removals would have its socket
        // closed and fail the checks below.
        return std::vector<int> {};
    });
    ASSERT_EQ(registering.get(), 0);
    EXPECT_TRUE(IsOpen(late));
    EXPECT_TRUE(m_scheduler.IsRegistered(late));
    m_scheduler.CloseAll();
}

TEST(TunnelSockets, ASocketTheSchedulerClosedIsNotClosedAgainWhenTheTunnelRetiresIt)
{
    // A listener of the test stands in for the relay server.
    const int server = xtlOpenAndBind(0, MakeXtlAddress("127.0.0.1", 0));
    ASSERT_EQ(xtlTcpListen(server, 4), 0);
    XtlAddress address {};
    xtlGetSockAddr(server, &address);
    TunnelClient& tunnel = TunnelClient::Instance();
    // The server never accepts; its listen queue is enough for the connect inside Init to succeed.
    ASSERT_EQ(tunnel.Init("127.0.0.1", address.port), 0);
    const int sock = tunnel.Socket();
    ASSERT_TRUE(XtlScheduler::Instance().IsRegistered(sock));
    // A re-registration whose kept sockets were read before this Init put
    // its socket in place closes that socket; its number goes to a new
    // socket of the process; then the tunnel retires its socket.
    const int stale[] = {-1, -1, -1};
    // This works on the process-wide scheduler, the one Init registered the tunnel's socket with.
    // The -1 entries match no socket, so the tunnel's is not kept.
    xtlUnregisterAllExcept(stale, 3);
    ASSERT_FALSE(IsOpen(sock));
    ASSERT_EQ(ReuseNumber(sock), sock);
    // The tunnel still remembers the old number here. Closing it directly, without asking the
    // scheduler whether the socket is still its own, would take down the new one.
    tunnel.CloseSocket();
    EXPECT_TRUE(IsOpen(sock));
    ::close(sock);
    ::close(server);
}

TEST(XtlSocket, BindToZeroMeansAnyAddress)
{
    const int sock = xtlOpen(1);
    ASSERT_EQ(xtlBind(sock, MakeXtlAddress("0", 0)), 0);
    sockaddr_in in {};
    socklen_t len = sizeof(in);
    ASSERT_EQ(getsockname(sock, reinterpret_cast<sockaddr*>(&in), &len), 0);
    EXPECT_EQ(in.sin_addr.s_addr, htonl(INADDR_ANY));
    // A negative socket is refused when it is registered, so it never gets into the watched list.
    EXPECT_EQ(xtlRegister(-1, XTL_EVENT_READ, Count, nullptr), -1);
    xtlClose(sock);
}

}  // namespace
