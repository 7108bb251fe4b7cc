// The receive path of the peer video: reassembly, loss handling and key
// frames as a table of packet sequences, and bad fragments dropped without
// reading or writing outside the packet or the buffers.
#include "FragmentMaker.h"
#include "ReHeaders.h"
#include "RtcpReport.h"
#include "RtpSequenceCheck.h"
#include "VideoReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace sipua;
using namespace videotest;

namespace {

// Feeds hand-built packets to the video receive path and compares the outcome with counts worked
// out beforehand. Payloads enter a VideoReceiver through Receive, which takes no sequence number,
// or through ReceiveRtp, which also takes the source and sequence number; whole frames then reach
// a RecordingDecoder, and its pictures reach a counting sink. The sequence check, the reception
// figures drawn from it, the RTCP encoding and the ring buffer are also tested alone. The order of
// calls inside a test matters, because receiver, sequence check and timing carry state from one
// packet or report to the next.
constexpr size_t kFrameCapacity = 320 * 240 * 2;   // 153600
constexpr size_t kPictureCapacity = 320 * 240 * 4;

/// Stands in for the decoder: records each frame it is given and answers a
/// small picture.
class RecordingDecoder : public FrameDecoder {
public:
    // The bytes are copied because the tests compare them after the receiver has gone on to other
    // packets. The frame is recorded before the capacity check, so the size of frames counts the
    // calls even when no picture is answered. The fill value is that count, 1 for the first frame.
    size_t Decode(const uint8_t* data, size_t size, uint8_t* picture, size_t capacity) override
    {
        frames.emplace_back(data, data + size);
        if (capacity < 8)
            return 0;
        std::fill(picture, picture + 8, static_cast<uint8_t>(frames.size()));
        return 8;
    }
    std::vector<std::vector<uint8_t>> frames;
};

struct Packet {
    std::vector<uint8_t> payload;
    // The receiver takes 98 as video in these tests; a case sets another value to have the packet
    // ignored.
    int pt = 98;
};

struct ReceiveCase {
    // Becomes part of the gtest name, so it must be unique in the table and hold no spaces or
    // punctuation.
    const char* name;
    std::vector<Packet> packets;
    size_t pictures;        // pictures handed on
    size_t decodedFrames;   // frames handed to the decoder
    // Not the number of frames missing: when the second fragment of frame 0 is lost, frames 0, 1
    // and 2 all stay undecoded, yet one loss is expected.
    uint64_t losses;
    std::vector<uint8_t> lastDecoded; // empty: not checked
};

// The whole frame is cut up first and fragments are left out afterwards, so those that remain keep
// their original numbers and lengths. The positions in skip count from 0 while fragment numbers
// start at 1: skip {1} removes fragment 2. Type 5 is an H.264 key frame, type 1 a delta frame.
std::vector<Packet> FramePackets(uint8_t type, uint32_t number, const std::vector<uint8_t>& frame,
    std::vector<size_t> skip = {})
{
    std::vector<Packet> out;
    const auto fragments = Fragments(type, number, frame);
    for (size_t i = 0; i < fragments.size(); ++i)
        if (std::find(skip.begin(), skip.end(), i) == skip.end())
            out.push_back({fragments[i]});
    return out;
}

std::vector<Packet> Join(std::initializer_list<std::vector<Packet>> parts)
{
    std::vector<Packet> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<ReceiveCase> Cases()
{
    // Splits into 1288 + 1288 + 424 bytes, 1288 being the most one fragment carries.
    const auto f3000 = FrameBytes(3000, 1);
    const auto f1288 = FrameBytes(1288, 2);
    const auto small = FrameBytes(500, 3);
    const auto huge = FrameBytes(140000, 4); // fits the frame buffer, never the ring
    // With the second fragment lost, key frame 0 is damaged and deltas 1 and 2 are withheld; key
    // frame 3 and delta 4 show, giving 2 pictures. With a frame number lost, delta 2 arrives where
    // 1 was due, so only key frames 0 and 3 are decoded.
    return {
        {"ThreeFragmentsMakeOneFrame", FramePackets(5, 0, f3000), 1, 1, 0, f3000},
        {"OneFragmentOfExactly1288Bytes", FramePackets(5, 0, f1288), 1, 1, 0, f1288},
        {"LostSecondFragmentSuppressesPicturesUntilTheNextKeyFrame",
            Join({FramePackets(5, 0, f3000, {1}), FramePackets(1, 1, small), FramePackets(1, 2, small),
                FramePackets(5, 3, f3000), FramePackets(1, 4, small)}),
            2, 2, 1, small},
        {"DeltaFramesBeforeAnyKeyFrameAreDropped",
            Join({FramePackets(1, 0, small), FramePackets(1, 1, small), FramePackets(5, 2, f1288)}), 1, 1, 0, f1288},
        {"ALostFrameNumberIsALoss",
            Join({FramePackets(5, 0, small), FramePackets(1, 2, small), FramePackets(5, 3, small)}), 2, 2, 1, small},
        {"FrameLongerThanTheRingIsNeverReassembled", Join({FramePackets(5, 0, huge), FramePackets(5, 1, small)}), 1, 1,
            0, small},
        {"FragmentsOutOfOrderAreALoss",
            [&] {
                auto p = FramePackets(5, 0, f3000);
                // The fragments now arrive as 1, 3, 2. No whole key frame has been put together
                // when delta frame 1 comes, so nothing reaches the decoder.
                std::swap(p[1], p[2]);
                return Join({p, FramePackets(1, 1, small)});
            }(),
            0, 0, 3, {}},
        {"OtherPayloadTypesAreIgnored", [&] {
             auto p = FramePackets(5, 0, small);
             // An ignored packet must not count as a loss either, hence the row of zeros.
             p[0].pt = 0;
             return p;
         }(), 0, 0, 0, {}},
    };
}

class ReceiveTable : public ::testing::TestWithParam<ReceiveCase> {};

TEST_P(ReceiveTable, PicturesAndLossesFollowThePackets)
{
    const ReceiveCase& c = GetParam();
    RecordingDecoder decoder;
    // The receiver works on this very decoder object, whose records are read after the loop, so
    // the decoder is declared first and outlives it.
    VideoReceiver receiver(decoder, kFrameCapacity, kPictureCapacity);
    size_t pictures = 0;
    receiver.SetPictureSink([&](const uint8_t*, size_t size) {
        EXPECT_EQ(size, 8u);
        ++pictures;
    });
    // These calls bypass the RTP sequence check, so only the frame and fragment numbers inside the
    // payloads can reveal a gap. None is expected throughout because no payload in the table is a
    // handshake text.
    for (const auto& p : c.packets)
        EXPECT_EQ(receiver.Receive(p.pt, p.payload.data(), p.payload.size()), VideoReceiver::Control::None);
    EXPECT_EQ(pictures, c.pictures);
    EXPECT_EQ(decoder.frames.size(), c.decodedFrames);
    EXPECT_EQ(receiver.Losses(), c.losses);
    // The second condition keeps back() off an empty vector; in that case the count check above
    // has already failed the test.
    if (!c.lastDecoded.empty() && !decoder.frames.empty())
        EXPECT_EQ(decoder.frames.back(), c.lastDecoded);
}

INSTANTIATE_TEST_SUITE_P(Video, ReceiveTable, ::testing::ValuesIn(Cases()),
    [](const ::testing::TestParamInfo<ReceiveCase>& info) { return std::string(info.param.name); });

struct BadFragment {
    // Used only in failure messages, so unlike the table names it may hold spaces.
    const char* name;
    std::vector<uint8_t> payload;
};

// All the bad payloads go to one receiver with no reset between them, so each one also meets
// whatever state the ones before it left. Every row breaks one rule; for example 153601 is one
// byte more than kFrameCapacity.
TEST(VideoReceive, BadFragmentsAreDroppedAndLeaveTheStateSound)
{
    const auto data = FrameBytes(100, 9);
    const std::vector<BadFragment> bad = {
        {"fragment length beyond the payload", Fragment(5, 1, 200, 200, 0, data)},
        {"fragment length over 1288", Fragment(5, 1, 1300, 1300, 0, FrameBytes(1300, 1))},
        {"frame length over the frame buffer", Fragment(5, 1, 100, 153601, 0, data)},
        {"frame length shorter than the fragment", Fragment(5, 1, 100, 50, 0, data)},
        {"fragment number 0", Fragment(5, 0, 100, 100, 0, data)},
        {"fragment length 0", Fragment(5, 1, 0, 100, 0, data)},
        {"under 12 bytes", std::vector<uint8_t>(11, 5)},
        {"one byte", std::vector<uint8_t>(1, 5)},
    };
    RecordingDecoder decoder;
    VideoReceiver receiver(decoder, kFrameCapacity, kPictureCapacity);
    size_t pictures = 0;
    receiver.SetPictureSink([&](const uint8_t*, size_t) { ++pictures; });
    for (const auto& b : bad) {
        // Kept in a buffer of exactly its size: a read past it shows under ASan.
        std::vector<uint8_t> exact(b.payload);
        receiver.Receive(98, exact.data(), exact.size());
        EXPECT_EQ(pictures, 0u) << b.name;
    }
    // Each payload is counted once, those too short for a 12 byte header included.
    EXPECT_EQ(receiver.Dropped(), bad.size());
    EXPECT_TRUE(decoder.frames.empty());
    // The next good frame goes through as if nothing had come.
    for (const auto& p : Fragments(5, 0, FrameBytes(2000, 5)))
        receiver.Receive(98, p.data(), p.size());
    // The 2000 byte frame takes two fragments, 1288 + 712, and must give one picture. Its frame
    // number is 0 like that of the bad fragments, so a trace left by any of them could show up
    // here as a loss.
    EXPECT_EQ(pictures, 1u);
    EXPECT_EQ(receiver.Losses(), 0u);
}

TEST(VideoReceive, HandshakePayloadsAreRecognisedExactly)
{
    RecordingDecoder decoder;
    VideoReceiver receiver(decoder, kFrameCapacity, kPictureCapacity);
    const std::string invite = "INVITE", ok = "OK", longer = "INVITES", lower = "ok";
    // Passes the text without a terminating zero: the match has to rest on the size, so "INVITES"
    // is not taken for "INVITE". The last check sends the right text under payload type 0, which
    // is not recognised.
    const auto rx = [&](const std::string& s, int pt = 98) {
        return receiver.Receive(pt, reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    EXPECT_EQ(rx(invite), VideoReceiver::Control::Invite);
    EXPECT_EQ(rx(ok), VideoReceiver::Control::Ok);
    EXPECT_EQ(rx(longer), VideoReceiver::Control::None);
    EXPECT_EQ(rx(lower), VideoReceiver::Control::None);
    EXPECT_EQ(rx(invite, 0), VideoReceiver::Control::None);
}

// Frame 0 is the key frame and 1 to 4 are deltas, each of two fragments. Without the reset, frame
// number 0 after 4 would break the numbering; the test expects no loss and the key frame state
// cleared. The picture counter belongs to the test, so it goes on from 5 to 6.
TEST(VideoReceive, AfterAResetTheNextStreamStartsFromFrameZeroWithoutALoss)
{
    RecordingDecoder decoder;
    VideoReceiver receiver(decoder, kFrameCapacity, kPictureCapacity);
    size_t pictures = 0;
    receiver.SetPictureSink([&](const uint8_t*, size_t) { ++pictures; });
    for (uint32_t n = 0; n < 5; ++n)
        for (const auto& p : Fragments(n == 0 ? 5 : 1, n, FrameBytes(1500, static_cast<uint8_t>(n))))
            receiver.Receive(98, p.data(), p.size());
    EXPECT_EQ(pictures, 5u);
    receiver.Reset();
    EXPECT_FALSE(receiver.KeyFrameSeen());
    for (const auto& p : Fragments(5, 0, FrameBytes(1500, 9)))
        receiver.Receive(98, p.data(), p.size());
    EXPECT_EQ(pictures, 6u);
    EXPECT_EQ(receiver.Losses(), 0u);
}

/// One RTP packet as the network delivered it: its sequence number, source
/// and fragment.
struct RtpArrival {
    uint16_t seq;
    std::vector<uint8_t> payload;
    uint32_t ssrc = 0x1234;
};

struct SequenceCase {
    const char* name;
    std::vector<RtpArrival> arrivals;
    size_t pictures;
    // Counts packets that came and were refused. A packet that never came is not in it, so the
    // dropped packet case expects 0.
    uint64_t outOfSequence;
    uint64_t resets;
};

/// A frame's fragments numbered from `seq` on, in the order sent.
std::vector<RtpArrival> Sent(uint16_t seq, uint8_t type, uint32_t frameNumber, const std::vector<uint8_t>& frame,
    uint32_t ssrc = 0x1234)
{
    std::vector<RtpArrival> out;
    // seq is this function's own copy, so the caller works out where the next frame starts: three
    // fragments from 100 end at 102, and the next call begins at 103.
    for (const auto& fragment : Fragments(type, frameNumber, frame))
        out.push_back({seq++, fragment, ssrc});
    return out;
}

// Each index picks one packet of sent: repeating it makes a duplicate, leaving it out a loss,
// moving it a reordering. Indexes are not checked and must be below the size of sent.
std::vector<RtpArrival> Order(const std::vector<RtpArrival>& sent, std::initializer_list<size_t> order)
{
    std::vector<RtpArrival> out;
    for (size_t i : order)
        out.push_back(sent[i]);
    return out;
}

std::vector<SequenceCase> SequenceCases()
{
    const auto f3000 = FrameBytes(3000, 1);
    const auto small = FrameBytes(500, 3);
    // Two key frames of three fragments each, numbered 100..105, then a small
    // key frame at 106.
    std::vector<RtpArrival> sent = Sent(100, 5, 0, f3000);
    for (const auto& part : {Sent(103, 5, 1, f3000), Sent(106, 5, 2, small)})
        sent.insert(sent.end(), part.begin(), part.end());
    // Indexes 0 to 2 are the first frame, 3 to 5 the second and 6 the small one. All are key
    // frames, so a damaged frame costs just its own picture and the next whole one shows at once;
    // with deltas the counts would be lower.
    return {
        {"InOrder", sent, 3, 0, 0},
        // A copy of the first frame's last packet comes again in the middle
        // of the second frame: refused, the second frame still whole.
        {"DuplicateInsideTheNextFrame", Order(sent, {0, 1, 2, 3, 2, 4, 5, 6}), 3, 1, 0},
        // The first frame's last packet is overtaken by the next frame's
        // first: it comes late and is refused; the first frame is lost, the
        // second arrives whole.
        {"LatePacketOfTheFrameBefore", Order(sent, {0, 1, 3, 2, 4, 5, 6}), 2, 1, 0},
        // The second frame's middle packet lost: the second frame is dropped,
        // the key frame after it shows.
        {"DroppedPacket", Order(sent, {0, 1, 2, 3, 5, 6}), 2, 0, 0},
        // Two packets of the second frame swapped: the one that comes late is
        // refused, and the damaged frame is not shown.
        {"SwappedPackets", Order(sent, {0, 1, 2, 3, 5, 4, 6}), 2, 1, 0},
        // A stray packet far ahead is refused; two in sequence there mean the
        // sender started over: the reassembly is reset, what follows shows.
        {"JumpIsBelievedOnlyWhenConfirmed",
            [&] {
                auto arrivals = Order(sent, {0, 1, 2});
                // 40000 is refused, and so is 20000 because it does not follow 40000; 20001
                // follows 20000 and confirms the jump. That makes 2 refusals and 1 reset. The
                // first frame gives one picture and the three packets from 20001 on give two, so
                // one of them goes without.
                arrivals.push_back({40000, Fragments(5, 7, small).front()});
                for (const auto& part : {Sent(20000, 5, 0, small), Sent(20001, 5, 1, small), Sent(20002, 5, 2, small),
                         Sent(20003, 5, 3, small)})
                    arrivals.insert(arrivals.end(), part.begin(), part.end());
                return arrivals;
            }(),
            3, 2, 1},
        // A new source on the stream starts a new sequence at once.
        {"NewSourceRestarts",
            [&] {
                auto arrivals = Order(sent, {0, 1, 2});
                // Sequence 7 is far behind 102, yet nothing is refused, because the source
                // differs. The two small frames add one picture to that of the first frame.
                for (const auto& part : {Sent(7, 5, 0, small, 0x9999), Sent(8, 5, 1, small, 0x9999)})
                    arrivals.insert(arrivals.end(), part.begin(), part.end());
                return arrivals;
            }(),
            2, 0, 1},
    };
}

class SequenceTable : public ::testing::TestWithParam<SequenceCase> {};

// Uses ReceiveRtp, so refused packets never reach the reassembly. This is what keeps the second
// frame whole when a copy of packet 102 arrives in the middle of it.
TEST_P(SequenceTable, ReorderedDuplicatedAndLostPacketsAreSortedOutBeforeReassembly)
{
    const SequenceCase& c = GetParam();
    RecordingDecoder decoder;
    VideoReceiver receiver(decoder, kFrameCapacity, kPictureCapacity);
    size_t pictures = 0;
    receiver.SetPictureSink([&](const uint8_t*, size_t) { ++pictures; });
    for (const auto& a : c.arrivals)
        receiver.ReceiveRtp(98, a.ssrc, a.seq, a.payload.data(), a.payload.size());
    EXPECT_EQ(pictures, c.pictures);
    EXPECT_EQ(receiver.OutOfSequence(), c.outOfSequence);
    EXPECT_EQ(receiver.JitterResets(), c.resets);
}

INSTANTIATE_TEST_SUITE_P(Video, SequenceTable, ::testing::ValuesIn(SequenceCases()),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

TEST(RtpSequence, ProbationDuplicatesLateJumpsAndWrapping)
{
    using V = RtpSequenceCheck::Verdict;
    // One checker serves the whole test, so each line depends on the ones before it; inserting or
    // moving an update changes the verdicts that follow.
    RtpSequenceCheck check;
    // A new source: its first two packets in sequence are taken; one out of
    // sequence during probation is refused and probation starts again.
    EXPECT_EQ(check.Update(1, 10), V::Accept);
    EXPECT_EQ(check.Update(1, 12), V::Reject);
    // 12 was refused but became the new starting point, so 13 is in sequence and ends the
    // probation.
    EXPECT_EQ(check.Update(1, 13), V::Accept);
    EXPECT_EQ(check.Update(1, 14), V::Accept);
    EXPECT_EQ(check.Update(1, 14), V::Reject);       // duplicate
    EXPECT_EQ(check.Update(1, 13), V::Reject);       // late
    // 1986 ahead of 14 is still taken as lost packets, while 9000 below is 7000 ahead and is held
    // to be a jump.
    EXPECT_EQ(check.Update(1, 2000), V::Accept);     // a gap, not a jump
    EXPECT_EQ(check.Update(1, 9000), V::Reject);     // a jump, not yet believed
    // The refused 9000 did not move the highest sequence, so the old numbering simply goes on from
    // 2000.
    EXPECT_EQ(check.Update(1, 2001), V::Accept);
    EXPECT_EQ(check.Update(1, 30000), V::Reject);
    EXPECT_EQ(check.Update(1, 30001), V::Restart);   // confirmed
    EXPECT_EQ(check.Update(1, 30002), V::Accept);
    // Wrapping past 65535 is in sequence.
    for (uint32_t seq = 30003; seq <= 65535; seq += 2000)
        ASSERT_EQ(check.Update(1, static_cast<uint16_t>(seq)), V::Accept) << seq;
    // The loop stops at 64003, leaving a gap of 1532 here. Its counter is 32 bits wide because a
    // 16 bit one could never exceed 65535 and the loop would not end.
    EXPECT_EQ(check.Update(1, 65535), V::Accept);
    EXPECT_EQ(check.Update(1, 0), V::Accept);
    EXPECT_EQ(check.Update(1, 1), V::Accept);
    // These are 12, the second 14, the late 13, 9000 and 30000; the confirming 30001 counts as a
    // restart instead.
    EXPECT_EQ(check.Rejected(), 5u);
    EXPECT_EQ(check.Restarts(), 1u);
}

struct FiguresCase {
    const char* name;
    std::vector<std::pair<uint32_t, uint16_t>> packets; // (source, sequence) in arrival order
    bool validated;
    uint32_t source;
    // The wraps are in the upper 16 bits, the sequence number in the lower: 30 packets from 65530
    // end at 65559, which is 65536 + 23.
    uint32_t extendedHighest;
    // Expected minus received, so signed. In the late and duplicate case the count starts at 101
    // and ends at 110: 10 expected, 11 received, -1 lost.
    int32_t lost;
    // Loss in 256ths, rounded down, and 0 when the loss is negative. Across the wrap, 65531 to
    // 65559 makes 29 expected and 26 received, so 3 * 256 / 29 = 26.
    uint8_t fraction;
};

/// `count` packets of `source` from `first` on, leaving out those in `lost`.
std::vector<std::pair<uint32_t, uint16_t>> Packets(uint32_t source, uint16_t first, int count,
    std::initializer_list<int> lost = {})
{
    std::vector<std::pair<uint32_t, uint16_t>> out;
    // The values in lost are positions counted from first, not sequence numbers. The cast lets the
    // numbers wrap from 65535 to 0.
    for (int i = 0; i < count; ++i)
        if (std::find(lost.begin(), lost.end(), i) == lost.end())
            out.push_back({source, static_cast<uint16_t>(first + i)});
    return out;
}

// Overload of the Join above for bare source and sequence pairs; the element type of the list
// decides which one is called.
std::vector<std::pair<uint32_t, uint16_t>> Join(std::initializer_list<std::vector<std::pair<uint32_t, uint16_t>>> parts)
{
    std::vector<std::pair<uint32_t, uint16_t>> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The figures are counted from the packet that ends the probation: the
// expected packets run from there to the highest sequence, wraps included.
const FiguresCase kFiguresCases[] = {
    {"OnePacketIsStillOnProbation", Packets(1, 500, 1), false, 0, 0, 0, 0},
    {"LossAcrossTheWrap", Packets(1, 65530, 30, {10, 11, 12}), true, 1, 65536 + 23, 3, 3 * 256 / 29},
    // 105 after 106 (late) and 107 twice: both arrived, so the loss is -1.
    {"LateAndDuplicatePacketsCountAsReceived",
        Join({Packets(1, 100, 5), Packets(1, 106, 1), Packets(1, 105, 1), Packets(1, 107, 1), Packets(1, 107, 4)}), true, 1, 110, -1,
        0},
    {"AConfirmedJumpStartsTheFiguresAgain", Join({Packets(1, 100, 5, {3}), Packets(1, 30000, 6, {4})}), true, 1, 30005, 1,
        1 * 256 / 5},
    {"ANewSourceStartsTheFiguresAgain", Join({Packets(1, 100, 5, {3}), Packets(2, 500, 4, {2})}), true, 2, 503, 1,
        1 * 256 / 3},
};

class ReportFigures : public ::testing::TestWithParam<FiguresCase> {};

TEST_P(ReportFigures, LossAndHighestSequenceFollowThePackets)
{
    const FiguresCase& c = GetParam();
    RtpSequenceCheck check;
    for (const auto& [source, seq] : c.packets)
        check.Update(source, seq);
    ASSERT_EQ(check.Validated(), c.validated);
    ReceptionTiming timing;
    // Asking for a report also closes the interval, so the second call below covers only what came
    // after this one.
    const auto report = timing.NextReport(check, ReceptionTiming::Clock::now());
    ASSERT_EQ(report.has_value(), c.validated);
    if (!report)
        return;
    EXPECT_EQ(report->ssrc, c.source);
    EXPECT_EQ(report->loss.extendedHighestSeq, c.extendedHighest);
    EXPECT_EQ(report->loss.cumulativeLost, c.lost);
    EXPECT_EQ(report->loss.fractionLost, c.fraction);
    // The next interval: nothing new expected, nothing lost in it.
    const auto next = timing.NextReport(check, ReceptionTiming::Clock::now());
    ASSERT_TRUE(next);
    // With no packet expected in the interval the fraction must be 0 rather than a division by
    // zero, while the cumulative loss keeps its value.
    EXPECT_EQ(next->loss.fractionLost, 0);
    EXPECT_EQ(next->loss.cumulativeLost, c.lost);
}

INSTANTIATE_TEST_SUITE_P(Video, ReportFigures, ::testing::ValuesIn(kFiguresCases),
    [](const ::testing::TestParamInfo<FiguresCase>& info) { return std::string(info.param.name); });

TEST(ReportFigures, FractionCoversOnlyTheLatestInterval)
{
    RtpSequenceCheck check;
    for (const auto& [source, seq] : Packets(1, 0, 11, {5}))
        check.Update(source, seq);
    // Packet 0 only starts the probation, so 1 to 10 are expected: 10 packets, with 5 missing,
    // giving 25.
    EXPECT_EQ(check.NextLossFigures().fractionLost, 1 * 256 / 10);
    for (const auto& [source, seq] : Packets(1, 11, 20, {0, 1, 2, 3, 4}))
        check.Update(source, seq);
    const auto figures = check.NextLossFigures();
    // 11 to 30 makes 20 expected with 11 to 15 missing, giving 64. The one loss of the first
    // interval appears only in the cumulative 6.
    EXPECT_EQ(figures.fractionLost, 5 * 256 / 20);
    EXPECT_EQ(figures.cumulativeLost, 6);
    EXPECT_EQ(figures.extendedHighestSeq, 30u);
}

TEST(ReceptionTiming, JitterFollowsTheTransitChangesAndTheSenderReportItsDelay)
{
    RtpSequenceCheck check;
    // Two packets in sequence validate the source; without them NextReport would answer nothing.
    // The timings are fed separately and do not pass through the check.
    check.Update(1, 1);
    check.Update(1, 2);
    ReceptionTiming steady;
    ReceptionTiming bursty;
    for (uint32_t i = 0; i < 200; ++i) {
        steady.Arrived(i * 900, 7000 + i * 900); // the transit never changes
        // Arrival minus timestamp swings between 7000 and 6100, a change of 900 at every step. The
        // many rounds let the smoothed estimate climb from 0 to about that value.
        bursty.Arrived(i * 900, 7000 + (i / 2) * 1800); // pairs sent 900 apart arrive together
    }
    EXPECT_EQ(steady.Jitter(), 0u);
    // |D| alternates 0 and 1800: the estimate settles near their mean.
    EXPECT_NEAR(bursty.Jitter(), 900.0, 60.0);

    const auto now = ReceptionTiming::Clock::now();
    auto report = steady.NextReport(check, now);
    ASSERT_TRUE(report);
    // Both fields stay 0 until a sender report has come.
    EXPECT_EQ(report->lastSenderReport, 0u);
    EXPECT_EQ(report->delaySinceLastSenderReport, 0u);
    steady.SenderReportReceived(0x11223344, 0x55667788, now);
    report = steady.NextReport(check, now + std::chrono::milliseconds(1500));
    ASSERT_TRUE(report);
    // The middle 32 bits of the 64 bit NTP time: the low half of the seconds, 3344, then the high
    // half of the fraction, 5566.
    EXPECT_EQ(report->lastSenderReport, 0x33445566u);
    // The delay is in units of 1/65536 second: 1.5 s is 98304. Passing fixed times instead of
    // reading the clock again makes the exact comparison possible.
    EXPECT_EQ(report->delaySinceLastSenderReport, 3u * 65536 / 2);
}

TEST(RtcpReport, CompoundPacketsDecodeAsSentWithTheirBlockSdesAndBye)
{
    ReceptionReport block;
    block.ssrc = 0xc0ffee;
    // In order the highest sequence, the cumulative loss and the fraction. The negative loss
    // checks that the sign survives the 24 bit field it travels in.
    block.loss = {65559, -2, 26};
    block.jitter = 321;
    block.lastSenderReport = 0x33445566;
    block.delaySinceLastSenderReport = 98304;
    SenderFigures sender{0xe1000000, 0x80000000, 123456, 77, 9999};
    struct Case {
        const char* name;
        std::optional<SenderFigures> sender;
        std::optional<ReceptionReport> block;
        bool bye;
    };
    const Case cases[] = {
        {"receiver report with a block", std::nullopt, block, false},
        {"receiver report without a block", std::nullopt, std::nullopt, false},
        {"sender report with a block and BYE", sender, block, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = EncodeRtcpReport(0xabcdef01, c.sender, c.block, "talvix-0123456789abcdef", c.bye);
        struct mbuf* mb = mbuf_alloc(bytes.size());
        mbuf_write_mem(mb, bytes.data(), bytes.size());
        // Writing left the position at the end; decoding has to start from the first byte.
        mb->pos = 0;
        std::vector<int> types;
        // A compound packet is several RTCP packets back to back, and each decode advances the
        // buffer past one of them until nothing is left.
        while (mbuf_get_left(mb) > 0) {
            struct rtcp_msg* msg = nullptr;
            ASSERT_EQ(rtcp_decode(&msg, mb), 0);
            types.push_back(msg->hdr.pt);
            // Points into msg once set, so it may be used only before msg is released at the end
            // of the round.
            const struct rtcp_rr* blocks = nullptr;
            if (msg->hdr.pt == RTCP_SR) {
                EXPECT_EQ(msg->r.sr.ssrc, 0xabcdef01u);
                EXPECT_EQ(msg->r.sr.ntp_sec, sender.ntpSeconds);
                EXPECT_EQ(msg->r.sr.ntp_frac, sender.ntpFraction);
                EXPECT_EQ(msg->r.sr.rtp_ts, sender.rtpTimestamp);
                EXPECT_EQ(msg->r.sr.psent, sender.packets);
                EXPECT_EQ(msg->r.sr.osent, sender.octets);
                blocks = msg->r.sr.rrv;
            } else if (msg->hdr.pt == RTCP_RR) {
                EXPECT_EQ(msg->r.rr.ssrc, 0xabcdef01u);
                blocks = msg->r.rr.rrv;
            } else if (msg->hdr.pt == RTCP_SDES) {
                ASSERT_EQ(msg->hdr.count, 1u);
                EXPECT_EQ(msg->r.sdesv[0].src, 0xabcdef01u);
                ASSERT_EQ(msg->r.sdesv[0].n, 1u);
                EXPECT_EQ(msg->r.sdesv[0].itemv[0].type, RTCP_SDES_CNAME);
                EXPECT_EQ(std::string(msg->r.sdesv[0].itemv[0].data, msg->r.sdesv[0].itemv[0].length),
                    "talvix-0123456789abcdef");
            } else if (msg->hdr.pt == RTCP_BYE) {
                ASSERT_EQ(msg->hdr.count, 1u);
                EXPECT_EQ(msg->r.bye.srcv[0], 0xabcdef01u);
            }
            if (msg->hdr.pt == RTCP_SR || msg->hdr.pt == RTCP_RR) {
                // For sender and receiver reports the header count is the number of reception
                // blocks; a report without one must say 0.
                ASSERT_EQ(msg->hdr.count, c.block ? 1u : 0u);
                if (c.block) {
                    EXPECT_EQ(blocks[0].ssrc, block.ssrc);
                    EXPECT_EQ(blocks[0].fraction, 26u);
                    EXPECT_EQ(blocks[0].lost, -2);
                    EXPECT_EQ(blocks[0].last_seq, 65559u);
                    EXPECT_EQ(blocks[0].jitter, 321u);
                    EXPECT_EQ(blocks[0].lsr, 0x33445566u);
                    EXPECT_EQ(blocks[0].dlsr, 98304u);
                }
            }
            mem_deref(msg);
        }
        mem_deref(mb);
        // The order is part of the check: the report comes first, then the SDES, and the BYE last.
        std::vector<int> expected = {c.sender ? RTCP_SR : RTCP_RR, RTCP_SDES};
        if (c.bye)
            expected.push_back(RTCP_BYE);
        EXPECT_EQ(types, expected);
    }
}

// One byte of the 16 stays unused, so 15 is the most it holds.
TEST(VideoRing, HoldsAllButOneByteAndCopiesWithoutConsuming)
{
    VideoRingBuffer ring(16);
    const auto bytes = FrameBytes(15, 1);
    EXPECT_EQ(ring.Free(), 15u);
    EXPECT_TRUE(ring.Write(bytes.data(), 10));
    // 10 held and 6 more would make 16, one too many. The refused write must leave the 10 bytes as
    // they were, which the copy below confirms.
    EXPECT_FALSE(ring.Write(bytes.data(), 6)); // all or nothing
    EXPECT_EQ(ring.Held(), 10u);
    std::vector<uint8_t> out(10);
    // Asking for more than is held fails as a whole instead of giving a shorter copy.
    EXPECT_FALSE(ring.CopyOut(out.data(), 11));
    EXPECT_TRUE(ring.CopyOut(out.data(), 10));
    EXPECT_EQ(out, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10));
    EXPECT_EQ(ring.Held(), 10u);
    ring.Reset();
    EXPECT_TRUE(ring.Write(bytes.data(), 15));
    std::vector<uint8_t> all(15);
    EXPECT_TRUE(ring.CopyOut(all.data(), 15));
    EXPECT_EQ(all, bytes);
}

} // namespace
