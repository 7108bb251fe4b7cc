// Peer-video signalling against sipp: video offers set the media type, our
// answers and offers carry one video line with our video port, only payload
// type 98 starts a stream, the stream starts at CONFIRMED and its handshake
// ends without an answer, a second caller leaves the video call alone, the
// stream's RTCP reports carry the reception figures of the caller's video
// (the test plays the caller's media on sipp's address) and nothing of a
// stranger sending from another port of that address, and the call's end
// ends the stream and its reports.
#include "SipTestSupport.h"

#include "Eventually.h"
#include "OurRtcpReport.h"
#include "PatternFrames.h"
#include "ReHeaders.h"
#include "VideoSignalling.h"
#include "VideoStream.h"
#include "bmPhoneControlCenter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

using talvix::test::kSlowWaitMs;
using videotest::Eventually;
using videotest::ReadReport;
using videotest::OurReport;
using namespace sipua;
using namespace sipua::test;

namespace {

std::string VideoScenario(const std::string& name)
{
    return std::string(VIDEO_SCENARIO_DIR) + "/" + name;
}

/// The scenario template with our expected video port filled in.
std::string ScenarioWithPort(const std::string& name, uint16_t port)
{
    std::ifstream in(VideoScenario(name + ".in"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string path = TempDir() + "/" + name;
    std::ofstream(path) << std::regex_replace(text.str(), std::regex("@VIDEOPORT@"), std::to_string(port));
    return path;
}

/// The caller's offer of a video line on `videoPort` (sipp's own video port
/// unless the test plays the caller's video) with `payloadTypes` and their
/// `rtpmaps`; sipp checks our answer against `answerVideo` and keeps the call
/// until our BYE.
std::string OfferScenario(const std::string& payloadTypes, const std::string& rtpmaps, const std::string& answerVideo,
    const std::string& videoPort = "[media_port+2]")
{
    std::ifstream in(VideoScenario("video_offer_until_bye.xml.in"));
    std::stringstream text;
    text << in.rdbuf();
    std::string scenario = std::regex_replace(text.str(), std::regex("@OFFERVIDEOPORT@"), videoPort);
    scenario = std::regex_replace(scenario, std::regex("@PAYLOADTYPES@"), payloadTypes);
    scenario = std::regex_replace(scenario, std::regex("@RTPMAPS@"), rtpmaps);
    scenario = std::regex_replace(scenario, std::regex("@ANSWERVIDEO@"), answerVideo);
    const std::string path = TempDir() + "/video_offer_until_bye.xml";
    std::ofstream(path) << scenario;
    return path;
}

/// Keeps a UDP port of 127.0.0.1 busy for the test's life.
class BusyPort {
public:
    explicit BusyPort(uint16_t port) : m_fd(socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        m_bound = bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
    ~BusyPort() { close(m_fd); }
    bool Bound() const { return m_bound; }

private:
    int m_fd;
    bool m_bound = false;
};

/// A UDP socket of the test on the caller's media address 127.0.0.2.
class CallerSocket {
public:
    explicit CallerSocket(uint16_t port) : m_fd(socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
        m_bound = bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
    ~CallerSocket() { close(m_fd); }
    bool Bound() const { return m_bound; }
    void SendTo(uint16_t port, const std::vector<uint8_t>& bytes)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    /// The next datagram within `timeoutMs`, none after it.
    std::optional<std::vector<uint8_t>> Receive(int timeoutMs)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1)
            return std::nullopt;
        std::vector<uint8_t> bytes(2048);
        const ssize_t n = recv(m_fd, bytes.data(), bytes.size(), 0);
        if (n < 0)
            return std::nullopt;
        bytes.resize(static_cast<size_t>(n));
        return bytes;
    }

private:
    int m_fd;
    bool m_bound = false;
};

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class VideoSignallingTest : public SipFixture {};

struct PortCase {
    const char* name;
    bool blockFirst;
    uint16_t expected;
};

class VideoPortTest : public VideoSignallingTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(VideoPortTest, VideoOfferIsAnsweredWithOurVideoLineAndTheStreamRunsUntilTheEnd)
{
    const PortCase& c = GetParam();
    std::unique_ptr<BusyPort> busy;
    if (c.blockFirst) {
        busy = std::make_unique<BusyPort>(kVideoBasePort);
        ASSERT_TRUE(busy->Bound());
    }
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(GetVideoRtpPort(0), c.expected);
    Sipp caller(ScenarioWithPort("video_call.xml", c.expected), {"127.0.0.1:5060"});
    const int call = AnswerRinging();
    ASSERT_GE(call, 0) << caller.Log();
    EXPECT_EQ(GetCallMediaType(), CALLTYPE_P2P_VIDEO);
    ASSERT_TRUE(WaitState(CALLSTATE_TALKING));
    // The stream exists at CONFIRMED; sipp never answers the handshake, so
    // the sender starts after the fifth attempt.
    EXPECT_TRUE(Eventually([] { return VideoStreamRunning(); }));
    EXPECT_TRUE(Eventually([] {
        bool sending = false;
        return VideoStreamRunning(&sending) && sending;
    }));
    EXPECT_EQ(GetVideoReadyIndicator(), 1);

    // Our hold re-INVITE: one video line, checked by sipp.
    ASSERT_EQ(ua.SetHold(call), 0);
    EXPECT_EQ(Count(ua.LastLocalSdp(), "m=video"), 1u) << ua.LastLocalSdp();
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));
    EXPECT_TRUE(Eventually([] { return !VideoStreamRunning(); }));
    EXPECT_EQ(GetVideoCallIndicator(), 0);
}

INSTANTIATE_TEST_SUITE_P(Video, VideoPortTest,
    ::testing::Values(PortCase{"FirstPort", false, 6000}, PortCase{"FirstPortTaken", true, 6002}),
    [](const ::testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

TEST_F(VideoSignallingTest, ASecondCallersOfferLeavesTheVideoCallAlone)
{
    ASSERT_EQ(Start(), 0);
    Sipp first(ScenarioWithPort("video_call.xml", kVideoBasePort), {"127.0.0.1:5060"});
    const int call = AnswerRinging();
    ASSERT_GE(call, 0) << first.Log();
    ASSERT_TRUE(WaitState(CALLSTATE_TALKING));
    ASSERT_TRUE(Eventually([] { return VideoStreamRunning(); }));

    // An audio offer from another caller is refused busy; the running video
    // call keeps its media type and its stream.
    Sipp second(ScenarioPath("incoming_busy_second.xml"), {"127.0.0.1:5060"}, 5062, 7100);
    EXPECT_EQ(second.Wait(kSlowWaitMs), 0) << second.Log();
    EXPECT_EQ(GetCallMediaType(), CALLTYPE_P2P_VIDEO);
    EXPECT_EQ(GetVideoCallIndicator(), 1);
    EXPECT_TRUE(VideoStreamRunning());

    ASSERT_EQ(ua.SetHold(call), 0);
    EXPECT_EQ(first.Wait(kSlowWaitMs), 0) << first.Log();
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));
}

TEST_F(VideoSignallingTest, AReInviteWithoutVideoInTheCallResetsTheMediaType)
{
    ASSERT_EQ(Start(), 0);
    Sipp caller(VideoScenario("video_call_then_audio.xml"), {"127.0.0.1:5060"});
    const int call = AnswerRinging();
    ASSERT_GE(call, 0) << caller.Log();
    EXPECT_EQ(GetCallMediaType(), CALLTYPE_P2P_VIDEO);
    EXPECT_TRUE(Eventually([] { return GetCallMediaType() == CALLTYPE_NONE; }));
    EXPECT_EQ(GetVideoCallIndicator(), 0);
    ASSERT_EQ(ua.HangupCall(call), 0);
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();
    EXPECT_TRUE(Eventually([] { return !VideoStreamRunning(); }));
}

struct OfferCase {
    const char* name;
    int mediaType;
    size_t videoLines;
};

class VideoOfferTest : public VideoSignallingTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(VideoOfferTest, OurInviteCarriesAVideoLineOnlyForAVideoCall)
{
    const OfferCase& c = GetParam();
    ASSERT_EQ(Start(), 0);
    Sipp callee(VideoScenario("refuse_call.xml"), {});
    SetCallMediaType(c.mediaType);
    int call = -1;
    ASSERT_EQ(ua.MakeCall("sip:bob@127.0.0.2:5060", &call), 0);
    const std::string sdp = ua.LastLocalSdp();
    EXPECT_EQ(callee.Wait(kSlowWaitMs), 0) << callee.Log();
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));
    EXPECT_EQ(Count(sdp, "m=video"), c.videoLines) << sdp;
    const std::smatch none;
    std::smatch audio;
    ASSERT_TRUE(std::regex_search(sdp, audio, std::regex("m=audio [0-9]+ RTP/AVP([0-9 ]*)")));
    EXPECT_EQ(audio[1].str().find(" 98"), std::string::npos) << sdp;
    if (c.videoLines) {
        std::smatch video;
        ASSERT_TRUE(std::regex_search(sdp, video,
            std::regex("m=video 6000 RTP/AVP 98\r\n(a=[^\r]*\r\n)*a=rtpmap:98 H264/90000\r\n(a=[^\r]*\r\n)*")))
            << sdp;
        EXPECT_NE(video.str().find("a=sendrecv"), std::string::npos) << sdp;
    }
}

INSTANTIATE_TEST_SUITE_P(Video, VideoOfferTest,
    ::testing::Values(OfferCase{"AudioCall", CALLTYPE_NONE, 0}, OfferCase{"PeerVideo", CALLTYPE_P2P_VIDEO, 1},
        OfferCase{"CountedAsVideo", CALLTYPE_VIDEO_OTHER, 1}),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

struct PayloadCase {
    const char* name;
    std::string payloadTypes;
    std::string rtpmaps;
    std::string answerVideo; // what sipp requires of our answer
    bool video;
};

class CodecBridge : public VideoSignallingTest, public ::testing::WithParamInterface<PayloadCase> {};

// The codec takes payload type 98 only: an offer whose video has H.264 under
// another payload type (or no H.264) has its video line refused in our answer
// and stays an audio call; one that offers 98 among others gets 98 in the
// answer and its video stream.
TEST_P(CodecBridge, OnlyPayloadType98IsAccepted)
{
    const PayloadCase& c = GetParam();
    ASSERT_EQ(Start(), 0);
    Sipp caller(OfferScenario(c.payloadTypes, c.rtpmaps, c.answerVideo), {"127.0.0.1:5060"});
    const int call = AnswerRinging();
    ASSERT_GE(call, 0) << caller.Log();
    ASSERT_TRUE(WaitState(CALLSTATE_TALKING));
    EXPECT_EQ(VideoStreamRunning(), c.video);
    ASSERT_EQ(ua.HangupCall(call), 0);
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));
    EXPECT_FALSE(VideoStreamRunning());
}

INSTANTIATE_TEST_SUITE_P(Video, CodecBridge,
    ::testing::Values(PayloadCase{"H264UnderAnotherPayloadType", "97", "a=rtpmap:97 H264/90000", "m=video 0 ", false},
        PayloadCase{"NoH264", "96 98", "a=rtpmap:96 VP8/90000\na=rtpmap:98 VP8/90000", "m=video 0 ", false},
        PayloadCase{"PayloadType98AmongOthers", "96 97 98",
            "a=rtpmap:96 VP8/90000\na=rtpmap:97 H264/90000\na=rtpmap:98 H264/90000",
            "m=video 6000 RTP/AVP 98[[:space:]]+a=rtpmap:98 H264/90000", true}),
    [](const ::testing::TestParamInfo<PayloadCase>& info) { return std::string(info.param.name); });

TEST_F(VideoSignallingTest, ReportsCarryTheReceptionFiguresOfTheCallersVideoAndEndWithTheCall)
{
    // The caller offers video on 7012, so its RTCP goes to 7013: both the
    // test's. A stranger on the caller's address sends from another port.
    CallerSocket callerRtp(7012);
    ASSERT_TRUE(callerRtp.Bound());
    CallerSocket callerRtcp(7013);
    ASSERT_TRUE(callerRtcp.Bound());
    CallerSocket stranger(7020);
    ASSERT_TRUE(stranger.Bound());
    ASSERT_EQ(Start(), 0);
    Sipp caller(OfferScenario("98", "a=rtpmap:98 H264/90000", "m=video 6000 RTP/AVP 98", "7012"), {"127.0.0.1:5060"});
    const int call = AnswerRinging();
    ASSERT_GE(call, 0) << caller.Log();
    ASSERT_TRUE(WaitState(CALLSTATE_TALKING));
    ASSERT_TRUE(Eventually([] { return VideoStreamRunning(); }));

    // The caller's video across the sequence wrap, 100 ms of timestamps
    // apart yet sent at once (a jitter to report), with three packets lost:
    // 65530 starts the source, 65531 confirms it, then 29 expected, 26 came.
    constexpr uint32_t kSource = 0xc0ffee;
    uint16_t seq = 65530;
    uint32_t timestamp = 5000;
    for (int i = 0; i < 30; ++i, ++seq, timestamp += 900) {
        if (i < 10 || i > 12)
            callerRtp.SendTo(GetVideoRtpPort(call), videotest::PeerRtp(kSource, seq, timestamp));
    }
    const uint32_t highest = 65536 + 23;
    // The stranger's packets of the same source, further on, are not the
    // caller's: they change no figure.
    for (int i = 0; i < 5; ++i, ++seq, timestamp += 900)
        stranger.SendTo(GetVideoRtpPort(call), videotest::PeerRtp(kSource, seq, timestamp));
    callerRtcp.SendTo(GetVideoRtpPort(call) + 1, videotest::PeerSenderReport(kSource, 0x11223344, 0x55667788));

    std::optional<struct rtcp_rr> block;
    bool firstBlock = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
    while (!block && std::chrono::steady_clock::now() < until) {
        const auto datagram = callerRtcp.Receive(1000);
        if (!datagram)
            continue;
        const OurReport report = ReadReport(*datagram, kSource);
        ASSERT_TRUE(report.decoded);
        EXPECT_FALSE(report.bye);
        if (!report.block)
            continue;
        // The first report about the source covers the whole burst: its
        // fraction is the burst's loss.
        if (firstBlock && report.block->last_seq == highest) {
            EXPECT_EQ(report.block->fraction, 3u * 256 / 29);
        }
        firstBlock = false;
        if (report.block->last_seq == highest && report.block->lsr != 0)
            block = report.block;
    }
    ASSERT_TRUE(block) << "no report with the figures of the caller's video";
    EXPECT_EQ(block->lost, 3);
    EXPECT_GT(block->jitter, 100u);
    EXPECT_LE(block->jitter, 1800u); // loose: the arrivals are the machine's
    // The middle of the caller's NTP time, and a delay since it under 10 s.
    EXPECT_EQ(block->lsr, 0x33445566u);
    EXPECT_LT(block->dlsr, 10u * 65536);

    // The call's end: a last report says BYE, and nothing follows it.
    ASSERT_EQ(ua.HangupCall(call), 0);
    bool bye = false;
    while (!bye) {
        const auto datagram = callerRtcp.Receive(kSlowWaitMs);
        ASSERT_TRUE(datagram) << "no RTCP BYE at the call's end";
        bye = ReadReport(*datagram, kSource).bye;
    }
    EXPECT_FALSE(VideoStreamRunning());
    const auto silence = VideoStream::kReportInterval * 3 / 2;
    EXPECT_FALSE(callerRtcp.Receive(static_cast<int>(silence.count()))) << "a report after the stream ended";
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));
}

TEST_F(VideoSignallingTest, OurVideoCallSendsFramesAndTheNextCallNumbersThemFromZero)
{
    SetVideoSize(videotest::kWidth, videotest::kHeight);
    ASSERT_EQ(Start(), 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Sipp callee(VideoScenario("video_callee.xml"), {});
        SetCallMediaType(CALLTYPE_P2P_VIDEO);
        int call = -1;
        ASSERT_EQ(ua.MakeCall("sip:bob@127.0.0.2:5060", &call), 0);
        ASSERT_TRUE(WaitState(CALLSTATE_TALKING)) << callee.Log();
        ASSERT_TRUE(Eventually([] { return VideoStreamRunning(); }));
        EXPECT_EQ(VideoFramesSent(), 0u);
        // The callee never answers the handshake: the sender starts after
        // the fifth attempt, and captured pictures then leave numbered.
        ASSERT_TRUE(Eventually([] {
            bool sending = false;
            return VideoStreamRunning(&sending) && sending;
        }));
        for (int n = 0; n < 5; ++n) {
            const auto picture = videotest::PatternI420(n);
            OnLocalVideoFrame(picture.data(), picture.size());
        }
        EXPECT_EQ(VideoFramesSent(), 5u);
        ASSERT_EQ(ua.HangupCall(call), 0);
        EXPECT_EQ(callee.Wait(kSlowWaitMs), 0) << callee.Log();
        EXPECT_TRUE(WaitState(CALLSTATE_IDLE));
        EXPECT_FALSE(VideoStreamRunning());
        SetCallMediaType(CALLTYPE_NONE);
    }
}

} // namespace
