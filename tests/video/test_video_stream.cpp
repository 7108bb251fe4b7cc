// Two video streams on loopback, no SIP: the handshake, pattern pictures
// from one to the other through the real codec, fragments as they leave,
// and malformed RTP packets that must change nothing.
#include "Eventually.h"
#include "FragmentMaker.h"
#include "PatternFrames.h"
#include "ReHeaders.h"
#include "StackThread.h"
#include "VideoStream.h"
#include "wait_limits.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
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

/// Raw UDP packets from the test (at `fromIp`) to b's port.
void SendUdp(uint16_t port, const std::vector<uint8_t>& bytes, const char* fromIp = "127.0.0.1")
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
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
        SendUdp(b.port, packet);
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

TEST_F(StreamTest, OnlyThePeersAddressIsHeard)
{
    // b's peer is 127.0.0.1; a stranger at 127.0.0.2 answers the handshake
    // first: b's sender must stay paused until the peer itself answers.
    SendUdp(b.port, RtpPacket(0x80, {'O', 'K'}, 0, 1), "127.0.0.2");
    ASSERT_TRUE(Eventually([&] { return b.stream->ForeignPackets() == 1; }));
    EXPECT_TRUE(b.stream->IsSendingPaused());
    SendUdp(b.port, RtpPacket(0x80, {'O', 'K'}, 0, 2), "127.0.0.1");
    EXPECT_TRUE(Eventually([&] { return !b.stream->IsSendingPaused(); }));
    EXPECT_EQ(b.stream->ForeignPackets(), 1u);
}

} // namespace
