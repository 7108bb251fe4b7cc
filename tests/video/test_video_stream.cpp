// Two video streams on loopback, no SIP: the handshake, pattern pictures
// from one to the other through the real codec, fragments as they leave,
// malformed RTP packets that must change nothing, packets from anyone but
// the peer's address and port, and the RTCP reports of a stream.
#include "Eventually.h"
#include "FragmentMaker.h"
#include "OurRtcpReport.h"
#include "PatternFrames.h"
#include "ReHeaders.h"
#include "StackThread.h"
#include "VideoStream.h"
#include "wait_limits.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <map>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace sipua;
using namespace videotest;
using talvix::test::kSlowWaitMs;

namespace {

/// One end: an RTP socket on 127.0.0.1 and the stream on it.
struct End {
    struct rtp_sock* rtp = nullptr;
    uint16_t port = 0;
    std::unique_ptr<VideoStream> stream;
    std::vector<std::vector<uint8_t>> sentPayloads; // what a plain listener end records
    std::vector<std::pair<bool, uint32_t>> sentMarkersAndTimestamps; // beside each payload
    bool record = false;
};

void OnRtp(const struct sa* src, const struct rtp_header* hdr, struct mbuf* mb, void* arg)
{
    auto* end = static_cast<End*>(arg);
    if (end->record) {
        end->sentPayloads.emplace_back(mbuf_buf(mb), mbuf_buf(mb) + mbuf_get_left(mb));
        end->sentMarkersAndTimestamps.emplace_back(hdr->m, hdr->ts);
    }
    else if (end->stream)
        end->stream->Receive(src, hdr, mb);
}

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stack.Start([this] {
            struct sa local;
            sa_set_str(&local, "127.0.0.1", 0);
            for (End* e : {&a, &b}) {
                if (rtp_listen(&e->rtp, IPPROTO_UDP, &local, 20000, 40000, false, &OnRtp, nullptr, e) != 0)
                    return false;
                e->port = sa_port(rtp_local(e->rtp));
            }
            return true;
        }));
        // Made on the loop's thread, which reads them for every packet.
        ASSERT_TRUE(stack.Run([this] {
            a.stream = MakeStream(a, b.port);
            b.stream = MakeStream(b, a.port);
            b.stream->SetPictureSink([this](const uint8_t* picture, size_t size) {
                std::lock_guard<std::mutex> guard(lock);
                pictures.emplace_back(picture, picture + size);
                changed.notify_all();
            });
        }));
    }

    void TearDown() override
    {
        stack.Stop([this] {
            for (End* e : {&a, &b}) {
                e->stream.reset();
                e->rtp = static_cast<struct rtp_sock*>(mem_deref(e->rtp));
            }
        });
    }

    std::unique_ptr<VideoStream> MakeStream(End& from, uint16_t toPort)
    {
        struct sa remote;
        sa_set_str(&remote, "127.0.0.1", toPort);
        return std::make_unique<VideoStream>(from.rtp, remote, kWidth, kHeight);
    }

    bool WaitFor(const std::function<bool()>& condition)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::milliseconds(kSlowWaitMs), condition);
    }

    /// Sends pattern pictures from a until b has shown `wanted` pictures.
    bool SendUntilPictures(size_t wanted)
    {
        int n = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
        while (std::chrono::steady_clock::now() < until) {
            const auto picture = PatternI420(n++);
            a.stream->PutFrame(picture.data(), picture.size());
            std::unique_lock<std::mutex> guard(lock);
            if (changed.wait_for(guard, std::chrono::milliseconds(40), [&] { return pictures.size() >= wanted; }))
                return true;
        }
        return false;
    }

    /// Raw bytes to b from a's RTP socket: from the peer's address and port.
    void SendFromPeer(const std::vector<uint8_t>& bytes)
    {
        stack.Run([&] {
            struct sa to;
            sa_set_str(&to, "127.0.0.1", b.port);
            struct mbuf* mb = mbuf_alloc(bytes.size());
            mbuf_write_mem(mb, bytes.data(), bytes.size());
            mb->pos = 0;
            udp_send(static_cast<struct udp_sock*>(rtp_sock(a.rtp)), &to, mb);
            mem_deref(mb);
        });
    }

    StackThread stack;
    End a, b;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> pictures;
};

TEST_F(StreamTest, HandshakeInviteIsAnsweredOkAndStartsTheSender)
{
    EXPECT_TRUE(a.stream->IsSendingPaused());
    EXPECT_TRUE(b.stream->IsSendingPaused());
    // While paused, frames are dropped: nothing is numbered.
    const auto picture = PatternI420(0);
    EXPECT_TRUE(a.stream->PutFrame(picture.data(), picture.size()));
    EXPECT_EQ(a.stream->FramesSent(), 0u);

    ASSERT_TRUE(a.stream->SendRaw(kShakeInvite, 6));
    // b answers "OK" without starting its own sender; a starts on the answer.
    EXPECT_TRUE(Eventually([&] { return !a.stream->IsSendingPaused(); }));
    EXPECT_TRUE(b.stream->IsSendingPaused());
    // Both peers run the same handshake: b's "INVITE" starts b in turn.
    ASSERT_TRUE(b.stream->SendRaw(kShakeInvite, 6));
    EXPECT_TRUE(Eventually([&] { return !b.stream->IsSendingPaused(); }));
}

TEST_F(StreamTest, PatternPicturesArriveThroughTheRealCodec)
{
    ASSERT_TRUE(a.stream->CanEncode()) << "libavcpack.so beside the test program";
    a.stream->Start();
    ASSERT_TRUE(SendUntilPictures(5));
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& picture : pictures) {
        ASSERT_EQ(picture.size(), static_cast<size_t>(kWidth) * kHeight * 2);
        // The picture is one of the pattern's; which one depends on what the
        // loopback dropped under load.
        double best = 0;
        for (int n = 0; n < 400; ++n) {
            const auto want = ToYuy2(PatternI420(n));
            best = std::max(best, Psnr(want.data(), picture.data(), want.size()));
        }
        EXPECT_GT(best, 30.0);
    }
}

TEST_F(StreamTest, FramesLeaveAsNumberedFragmentsOfAtMost1288Bytes)
{
    stack.Run([&] { b.record = true; });
    a.stream->Start();
    for (int n = 0; n < 3; ++n) {
        const auto picture = PatternI420(n);
        ASSERT_TRUE(a.stream->PutFrame(picture.data(), picture.size()));
    }
    EXPECT_EQ(a.stream->FramesSent(), 3u);
    // Rebuild every frame from its fragments: numbers 1.., the same frame
    // number and length, all but the last fragment full.
    ASSERT_TRUE(Eventually([&] {
        bool done = false;
        stack.Run([&] {
            uint32_t frames = 0;
            for (const auto& p : b.sentPayloads) {
                FragmentHeader h;
                if (ReadFragmentHeader(p.data(), p.size(), &h) && h.fragmentNumber == FragmentCount(h.frameLength))
                    ++frames;
            }
            done = frames == 3;
        });
        return done;
    }));
    stack.Run([&] {
        std::map<uint32_t, std::vector<FragmentHeader>> frames;
        for (const auto& p : b.sentPayloads) {
            FragmentHeader h;
            ASSERT_TRUE(ReadFragmentHeader(p.data(), p.size(), &h));
            EXPECT_EQ(p.size(), kFragmentHeaderBytes + h.fragmentLength);
            frames[h.frameNumber].push_back(h);
        }
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames.begin()->second.front().frameType, 5);
        // The marker bit only on the stream's first packet; every fragment of
        // a frame carries its frame's timestamp, which grows per frame by the
        // captured picture's bytes / 2.
        const auto& marks = b.sentMarkersAndTimestamps;
        ASSERT_EQ(marks.size(), b.sentPayloads.size());
        const uint32_t step = static_cast<uint32_t>(PatternI420(0).size() / 2);
        const uint32_t first = marks.front().second;
        for (size_t i = 0; i < marks.size(); ++i) {
            FragmentHeader h;
            ASSERT_TRUE(ReadFragmentHeader(b.sentPayloads[i].data(), b.sentPayloads[i].size(), &h));
            EXPECT_EQ(marks[i].first, i == 0) << "packet " << i;
            EXPECT_EQ(marks[i].second - first, h.frameNumber * step) << "packet " << i;
        }
        for (auto& [number, fragments] : frames) {
            EXPECT_LT(number, 3u);
            const uint32_t length = fragments.front().frameLength;
            ASSERT_EQ(fragments.size(), FragmentCount(length)) << number;
            uint32_t total = 0;
            for (size_t i = 0; i < fragments.size(); ++i) {
                EXPECT_EQ(fragments[i].fragmentNumber, i + 1);
                EXPECT_EQ(fragments[i].frameLength, length);
                if (i + 1 < fragments.size())
                    EXPECT_EQ(fragments[i].fragmentLength, kMaxFragmentData);
                total += fragments[i].fragmentLength;
            }
            EXPECT_EQ(total, length);
        }
    });
}

/// Raw UDP packets from the test (at `fromIp`, from `fromPort` or any) to b's port.
void SendUdp(uint16_t port, const std::vector<uint8_t>& bytes, const char* fromIp = "127.0.0.1", uint16_t fromPort = 0)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_port = htons(fromPort);
    inet_pton(AF_INET, fromIp, &from.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    close(fd);
}

std::vector<uint8_t> RtpPacket(uint8_t firstByte, const std::vector<uint8_t>& payload, size_t headerExtra = 0,
    uint16_t seq = 1)
{
    std::vector<uint8_t> p = {firstByte, 98, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq), 0, 0, 0, 1,
        0, 0, 0, 7};
    p.insert(p.end(), headerExtra, 0);
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

TEST_F(StreamTest, MalformedPacketsAreDroppedAndPicturesStillCome)
{
    const auto data = FrameBytes(100, 3);
    const std::vector<std::vector<uint8_t>> bad = {
        {0x80, 98, 0},                                                  // under 12 bytes
        RtpPacket(0x8F, {1, 2, 3}),                                     // 15 CSRCs, packet too short
        RtpPacket(0x90, {0, 0, 0xFF, 0xFF}),                            // extension longer than the packet
        RtpPacket(0x81, Fragment(5, 1, 900, 900, 0, data), 4, 1),       // CSRC, fragment length beyond payload
        RtpPacket(0x80, Fragment(5, 1, 100, 200000, 0, data), 0, 2),    // frame length over the buffer
        RtpPacket(0x80, Fragment(5, 0, 100, 100, 0, data), 0, 3),       // fragment number 0
        RtpPacket(0x80, std::vector<uint8_t>(5, 1), 0, 4),              // payload under a header
    };
    for (const auto& packet : bad)
        SendFromPeer(packet);
    // The stack refuses the first three RTP headers itself; the four
    // fragments after them reach the receive path, in sequence, and are
    // dropped there.
    const auto dropped = [&] {
        uint64_t n = 0;
        stack.Run([&] { n = b.stream->Receiver().Dropped(); });
        return n;
    };
    ASSERT_TRUE(Eventually([&] { return dropped() >= 4; })) << dropped();
    EXPECT_EQ(dropped(), 4u);
    // Nothing of theirs became a picture, and the real stream's pictures come.
    a.stream->Start();
    ASSERT_TRUE(SendUntilPictures(3));
    uint64_t decoded = 0;
    size_t shown = 0;
    stack.Run([&] {
        decoded = b.stream->Receiver().Pictures();
        std::lock_guard<std::mutex> guard(lock);
        shown = pictures.size();
    });
    EXPECT_EQ(decoded, shown);
}

TEST_F(StreamTest, OnlyThePeersAddressAndPortAreHeard)
{
    // b's peer is a's socket, 127.0.0.1 at a's port. Strangers answer the
    // handshake first: b's sender must stay paused until the peer itself
    // answers.
    struct Stranger {
        const char* name;
        const char* ip;
        uint16_t port;
    };
    const Stranger strangers[] = {
        {"the peer's address, another port", "127.0.0.1", 0},
        {"another address, the peer's port", "127.0.0.2", a.port},
    };
    uint16_t seq = 1;
    for (const Stranger& s : strangers) {
        SCOPED_TRACE(s.name);
        const uint64_t before = b.stream->ForeignPackets();
        SendUdp(b.port, RtpPacket(0x80, {'O', 'K'}, 0, seq++), s.ip, s.port);
        ASSERT_TRUE(Eventually([&] { return b.stream->ForeignPackets() == before + 1; }));
        EXPECT_TRUE(b.stream->IsSendingPaused());
    }
    SendFromPeer(RtpPacket(0x80, {'O', 'K'}, 0, seq++));
    EXPECT_TRUE(Eventually([&] { return !b.stream->IsSendingPaused(); }));
    EXPECT_EQ(b.stream->ForeignPackets(), std::size(strangers));
}

/// A plain UDP socket of the test on 127.0.0.1.
class PlainSocket {
public:
    PlainSocket() : m_fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~PlainSocket() { close(m_fd); }
    PlainSocket(const PlainSocket&) = delete;
    PlainSocket& operator=(const PlainSocket&) = delete;

    struct sa Address() const
    {
        struct sa address;
        sa_set_str(&address, "127.0.0.1", m_port);
        return address;
    }
    void SendTo(uint16_t port, const std::vector<uint8_t>& bytes)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    /// The next datagram within `timeoutMs`, and the port it came from.
    std::optional<std::pair<std::vector<uint8_t>, uint16_t>> Receive(int timeoutMs)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1)
            return std::nullopt;
        std::vector<uint8_t> bytes(2048);
        sockaddr_in from{};
        socklen_t len = sizeof(from);
        const ssize_t n = recvfrom(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0)
            return std::nullopt;
        bytes.resize(static_cast<size_t>(n));
        return std::make_pair(bytes, ntohs(from.sin_port));
    }
    void Drain()
    {
        while (Receive(0)) {
        }
    }

private:
    int m_fd;
    uint16_t m_port = 0;
};

/// One stream with its RTCP reports, every 50 ms; the peer is two plain
/// sockets of the test, its RTP and its RTCP port.
class ReportTest : public ::testing::Test {
protected:
    static constexpr std::chrono::milliseconds kInterval{50};

    void SetUp() override
    {
        ASSERT_TRUE(stack.Start([this] {
            struct sa local;
            sa_set_str(&local, "127.0.0.1", 0);
            if (rtp_listen(&rtp, IPPROTO_UDP, &local, 20000, 40000, true, &OnRtp, &OnRtcp, this) != 0)
                return false;
            auto* rtcp = static_cast<struct udp_sock*>(rtcp_sock(rtp));
            // Sees whatever goes through the stack's RTCP socket.
            if (udp_register_helper(&helper, rtcp, 0, &OnStackSocketSend, &OnStackSocketReceive, this) != 0)
                return false;
            struct sa rtcpLocal;
            udp_local_get(rtcp, &rtcpLocal);
            port = sa_port(rtp_local(rtp));
            rtcpPort = sa_port(&rtcpLocal);
            return true;
        }));
        ASSERT_TRUE(stack.Run([this] {
            stream = std::make_unique<VideoStream>(rtp, peerRtp.Address(), kWidth, kHeight);
            stream->StartReports(peerRtcp.Address(), kInterval);
        }));
    }

    void TearDown() override
    {
        stack.Stop([this] {
            stream.reset();
            helper = static_cast<struct udp_helper*>(mem_deref(helper));
            rtp = static_cast<struct rtp_sock*>(mem_deref(rtp));
        });
    }

    static void OnRtp(const struct sa* src, const struct rtp_header* hdr, struct mbuf* mb, void* arg)
    {
        auto* self = static_cast<ReportTest*>(arg);
        if (self->stream)
            self->stream->Receive(src, hdr, mb);
    }
    static void OnRtcp(const struct sa* src, struct rtcp_msg* msg, void* arg)
    {
        auto* self = static_cast<ReportTest*>(arg);
        if (self->stream)
            self->stream->ReceiveRtcp(src, msg);
    }
    static bool OnStackSocketSend(int*, struct sa*, struct mbuf*, void* arg)
    {
        auto* self = static_cast<ReportTest*>(arg);
        if (!self->stack.IsCurrent())
            ++self->offThreadSends;
        return false; // the send goes on as usual
    }
    static bool OnStackSocketReceive(struct sa*, struct mbuf*, void*) { return false; }

    /// The next report of ours that carries a block about `source`.
    std::optional<struct rtcp_rr> NextBlockAbout(uint32_t source)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
        while (std::chrono::steady_clock::now() < until) {
            const auto datagram = peerRtcp.Receive(100);
            if (!datagram)
                continue;
            const OurReport report = ReadReport(datagram->first, source);
            if (report.block)
                return report.block;
        }
        return std::nullopt;
    }

    PlainSocket peerRtp, peerRtcp, stranger;
    StackThread stack;
    struct rtp_sock* rtp = nullptr;
    struct udp_helper* helper = nullptr;
    uint16_t port = 0;
    uint16_t rtcpPort = 0;
    std::unique_ptr<VideoStream> stream;
    std::atomic<int> offThreadSends{0};
};

TEST_F(ReportTest, ReportsLeaveTheRtcpPortWithoutTheStacksSocket)
{
    // Reports reach the peer's RTCP port from the transport's RTCP port,
    // the last one with BYE once stopped...
    for (int n = 0; n < 3; ++n) {
        const auto datagram = peerRtcp.Receive(kSlowWaitMs);
        ASSERT_TRUE(datagram) << "report " << n;
        EXPECT_EQ(datagram->second, rtcpPort);
        EXPECT_TRUE(ReadReport(datagram->first, 0).decoded);
    }
    stream->StopReports();
    bool bye = false;
    while (!bye) {
        const auto datagram = peerRtcp.Receive(kSlowWaitMs);
        ASSERT_TRUE(datagram) << "no BYE";
        EXPECT_EQ(datagram->second, rtcpPort);
        bye = ReadReport(datagram->first, 0).bye;
    }
    EXPECT_GE(stream->ReportsSent(), 4u);
    // ...and none went through the stack's socket from the reporter's
    // thread: that socket belongs to the stack's thread alone.
    EXPECT_EQ(offThreadSends, 0);
}

TEST_F(ReportTest, OnlyThePeersRtcpAddressAndPortGiveTheDelayFigures)
{
    constexpr uint32_t kSource = 0xc0ffee;
    for (uint16_t seq = 1; seq <= 2; ++seq)
        peerRtp.SendTo(port, PeerRtp(kSource, seq, seq * 900u));
    auto block = NextBlockAbout(kSource);
    ASSERT_TRUE(block) << "no report about the peer's source";
    EXPECT_EQ(block->lsr, 0u);

    // A sender report from the peer's address but another port is not the peer's.
    stranger.SendTo(rtcpPort, PeerSenderReport(kSource, 0x01020304, 0x05060708));
    ASSERT_TRUE(Eventually([&] { return stream->ForeignPackets() == 1; }));
    peerRtcp.Drain();
    block = NextBlockAbout(kSource);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->lsr, 0u);

    // The peer's own gives the next reports its time.
    peerRtcp.SendTo(rtcpPort, PeerSenderReport(kSource, 0x11223344, 0x55667788));
    ASSERT_TRUE(Eventually([&] {
        block = NextBlockAbout(kSource);
        return block && block->lsr != 0;
    }));
    EXPECT_EQ(block->lsr, 0x33445566u);
    EXPECT_EQ(stream->ForeignPackets(), 1u);
}

} // namespace
