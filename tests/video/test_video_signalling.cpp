// Peer-video signalling against sipp: video offers set the media type, our
// answers and offers carry one video line with our video port, the stream
// starts at CONFIRMED and its handshake ends without an answer, a second
// caller leaves the video call alone, and the call's end ends the stream.
#include "SipTestSupport.h"

#include "Eventually.h"
#include "PatternFrames.h"
#include "VideoSignalling.h"
#include "bmPhoneControlCenter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

using talvix::test::kSlowWaitMs;
using videotest::Eventually;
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
