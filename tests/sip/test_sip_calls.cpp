// Calls against sipp peers: ringing and busy, hold and release, transfer,
// INFO, requests outside a dialog, codec order in the offer.
#include "SipTestSupport.h"

#include "port_wait.h"

#include "ProfileUaSettings.h"
#include "SipText.h"
#include "SoftphoneSettings.h"
#include "VideoSignalling.h"
#include "bmPhoneControlCenter.h"

#include "IAXSoundPlayer.h"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <regex>
#include <sstream>
#include <thread>

using talvix::test::kSlowWaitMs;

using namespace sipua;
using namespace sipua::test;

namespace {

class CallTest : public SipFixture {};

TEST_F(CallTest, SecondCallerIsRefusedWhileTheFirstTalksAndOnlyTheFirstEndIsReported)
{
    ASSERT_EQ(Start(), 0);
    Sipp first(ScenarioPath("incoming_busy_first.xml"), {"127.0.0.1:5060"});
    const int call = AnswerRinging();
    ASSERT_GE(call, 0) << first.Log();
    ASSERT_TRUE(WaitState(CALLSTATE_TALKING)) << reports.Sequence();

    // The count serves as a start index: the searches below skip what the first call's setup
    // reported.
    const size_t before = reports.All().size();
    Sipp second(ScenarioPath("incoming_busy_second.xml"), {"127.0.0.1:5060"}, 5062, 7100);
    EXPECT_EQ(second.Wait(kSlowWaitMs), 0) << second.Log();
    // The refused call's end is swallowed: no hang-up, still talking.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A time-out of 0 looks only at what is already recorded, which is why the pause comes first;
    // -1 means that no hang-up was found.
    EXPECT_LT(reports.WaitFor(false, Sipagent_Call_HANGUP, 0, before), 0) << reports.Sequence();
    EXPECT_EQ(bmPhoneControlCenter::Instance().m_callState, CALLSTATE_TALKING);
    EXPECT_EQ(bmPhoneControlCenter::Instance().m_currentCall, call);

    // The first caller's hang-up is reported.
    EXPECT_EQ(first.Wait(kSlowWaitMs), 0) << first.Log();
    // Searching from the same index is enough, as the check above found no hang-up there. The
    // answer counts from the start of the whole log, so it can index All() directly.
    const int hangup = reports.WaitFor(false, Sipagent_Call_HANGUP, kSlowWaitMs, before);
    ASSERT_GE(hangup, 0) << reports.Sequence();
    EXPECT_EQ(reports.All()[hangup].text, "挂机 ");
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));
    // The whole sequence is compared, so one extra report from the refused call would fail here.
    // Counting from 0, E26 is the start of the stack, index 2 is E4 with the caller's name and
    // index 3 is E13 with the talking text.
    EXPECT_EQ(reports.Sequence(), "E26 S2 E4 E13 S4 E14 S0");
    const auto all = reports.All();
    EXPECT_EQ(all[2].text, "alice");
    EXPECT_EQ(all[3].text, "通话中 alice");
    EXPECT_EQ(bmPhoneControlCenter::Instance().GetLastNumber(), "alice");
}

} // namespace

namespace {

TEST_F(CallTest, HoldAndReleaseSendTheSdpDirections)
{
    ASSERT_EQ(Start(), 0);
    Sipp caller(ScenarioPath("hold.xml"), {"127.0.0.1:5060"});
    const int call = AnswerRinging();
    ASSERT_GE(call, 0) << caller.Log();
    ASSERT_TRUE(WaitState(CALLSTATE_TALKING));
    ASSERT_EQ(ua.SetHold(call), 0);
    CallInfo info;
    // The re-INVITE's answer comes from sipp: on a busy machine that takes a while.
    const auto waitMedia = [&](MediaStatus wanted) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
        // SetHold and Reinvite return before the peer has answered, so the media status is polled
        // every 20 ms. The loop also ends when the call is gone or the time is up; the expectation
        // after it then judges what info holds.
        while (ua.GetCallInfo(call, &info) && info.media != wanted && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    waitMedia(MediaStatus::LocalHold);
    EXPECT_EQ(info.media, MediaStatus::LocalHold);
    // On hold the call's slot no longer feeds slot 0. After the release both directions are
    // checked, since each is a connection of its own.
    EXPECT_FALSE(ua.Bridge().IsConnected(info.confSlot, 0));
    ASSERT_EQ(ua.Reinvite(call, true), 0);
    waitMedia(MediaStatus::Active);
    EXPECT_EQ(info.media, MediaStatus::Active);
    EXPECT_TRUE(ua.Bridge().IsConnected(info.confSlot, 0));
    EXPECT_TRUE(ua.Bridge().IsConnected(0, info.confSlot));
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));
}

TEST_F(CallTest, BlindTransferSendsReferAndHangsUpAfterTheSuccessNotify)
{
    ASSERT_EQ(Start(), 0);
    Sipp caller(ScenarioPath("transfer.xml"), {"127.0.0.1:5060"});
    const int call = AnswerRinging();
    ASSERT_GE(call, 0) << caller.Log();
    ASSERT_TRUE(WaitState(CALLSTATE_TALKING));
    // Without a port argument the URI carries no port, as the next line pins down.
    const std::string target = MakeSipUri("bob", "127.0.0.2");
    ASSERT_EQ(target, "sip:bob@127.0.0.2");
    ASSERT_EQ(ua.TransferCall(call, target), 0);
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();
    // The search starts at index 0, so the hang-up is found even if it was reported before sipp
    // ended.
    EXPECT_GE(reports.WaitFor(false, Sipagent_Call_HANGUP, kSlowWaitMs), 0) << reports.Sequence();
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));
    EXPECT_EQ(ua.CallCount(), 0);
}

TEST_F(CallTest, TransferTargetWithALineBreakIsRefused)
{
    // CR LF inside the user part would begin a new header line in the SIP request, so MakeSipUri
    // answers an empty string instead of a URI.
    EXPECT_EQ(MakeSipUri("bob\r\nX-Evil: 1", "127.0.0.2"), "");
    ASSERT_EQ(Start(), 0);
    EXPECT_NE(ua.TransferCall(0, "sip:bob@h\r\nX-Evil: 1"), 0);
    EXPECT_NE(ua.MakeCall("sip:bob@h\r\nX-Evil: 1", nullptr), 0);
}

TEST_F(CallTest, InfoWithABodyIsAnswered200AndWithoutOne400)
{
    ASSERT_EQ(Start(), 0);
    Sipp caller(ScenarioPath("info.xml"), {"127.0.0.1:5060"});
    ASSERT_GE(AnswerRinging(), 0) << caller.Log();
    // The test sends nothing after answering: the scenario drives the INFO exchange and the end of
    // the call, and its exit status is the verdict.
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();
}

TEST_F(CallTest, RequestsOutsideADialogGet405WithAllowAndNotify400)
{
    ASSERT_EQ(Start(), 0);
    Sipp probe(ScenarioPath("stray.xml"), {"127.0.0.1:5060"});
    EXPECT_EQ(probe.Wait(kSlowWaitMs), 0) << probe.Log();
    // The stray requests must not leave a call behind either.
    EXPECT_EQ(ua.CallCount(), 0);
}

// The parameter is a pair: the codec name stored as selected, empty for no selection, and a
// regular expression for the audio line of the offer.
class CodecOfferTest : public CallTest, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(CodecOfferTest, SelectedNameLeadsTheOffer)
{
    const auto [selected, mline] = GetParam();
    // The real settings file, in a folder of its own.
    SetConfigDirectory(TempDir());
    // Has to be in place before Start, so that the stack works on the settings file and not on the
    // fixture's memory settings.
    activeSettings = std::make_shared<ProfileUaSettings>();
    OpenConfig("/General").SetString("InComingRingPath", "");
    // Without a selection the key is not written at all, which leaves the choice of a default to
    // the user agent.
    if (*selected)
        OpenConfig("/Codecs").SetString("SelectedName", selected);
    std::ifstream in(ScenarioPath("offer_codecs.xml.in"));
    std::stringstream text;
    text << in.rdbuf();
    // The pattern is inserted as it stands, because it has no $ sign, which regex_replace would
    // read as a reference. Its [0-9]+ leaves the media port open.
    const std::string scenario = std::regex_replace(text.str(), std::regex("@MLINE@"), mline);
    const std::string path = TempDir() + "/offer_codecs.xml";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before sipp reads it.
    std::ofstream(path) << scenario;

    Sipp callee(path, {});
    ASSERT_EQ(Start(), 0);
    int call = -1;
    ASSERT_EQ(ua.MakeCall(MakeSipUri("bob", "127.0.0.2", "5060"), &call), 0);
    EXPECT_EQ(callee.Wait(kSlowWaitMs), 0) << callee.Log() << ua.LastLocalSdp();
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));

    // Opened after the call, to see what the run left in the settings file: a numbered list of
    // codec names and the selection.
    const ProfileConfig codecs = OpenConfig("/Codecs");
    // The order matches the offer without a preference: three speex entries (103, 102, 104), then
    // GSM (3), PCMU (0) and PCMA (8). H264 is listed too but has no place in the audio line.
    const std::vector<std::string> names = {"speex", "speex", "speex", "GSM", "PCMU", "PCMA", "H264"};
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(codecs.GetString("AvalibleName" + std::to_string(i)), names[i]);
    EXPECT_FALSE(codecs.HasKey("AvalibleName7"));
    // With nothing selected, PCMU is stored as the selection, which agrees with the first case
    // below, where payload type 0 leads.
    EXPECT_EQ(codecs.GetString("SelectedName"), *selected ? selected : "PCMU");
    SetConfigDirectory("");
}

// The selected codec moves to the front and the others keep their order: GSM gives 3, then 103 102
// 104 0 8. Selecting speex puts its three types first, with 104 leading, then 3 0 8. Type 101, the
// telephone events, stays last in each case.
INSTANTIATE_TEST_SUITE_P(Codecs, CodecOfferTest,
    ::testing::Values(std::make_pair("", "m=audio [0-9]+ RTP/AVP 0 103 102 104 3 8 101"),
        std::make_pair("speex", "m=audio [0-9]+ RTP/AVP 104 102 103 3 0 8 101"),
        std::make_pair("GSM", "m=audio [0-9]+ RTP/AVP 3 103 102 104 0 8 101")));

} // namespace

namespace {

// The held party hangs up while another call is active: the held call is
// not re-invited and the active call keeps its registers.
TEST_F(CallTest, HeldCallEndingLeavesTheActiveCallAlone)
{
    auto& centre = bmPhoneControlCenter::Instance();
    ASSERT_EQ(Start(), 0);
    Sipp heldParty(ScenarioPath("held_hangs_up.xml"), {"127.0.0.1:5060"});
    const int held = AnswerRinging();
    ASSERT_GE(held, 0) << heldParty.Log();
    ASSERT_TRUE(WaitState(CALLSTATE_TALKING));

    // What holding does to the registers.
    centre.SetHeldNumber(centre.GetLastNumber());
    centre.m_heldCall = held;
    ASSERT_EQ(ua.SetHold(held), 0);
    // From here the held call is known by m_heldCall alone, and the current register is free for
    // the next call.
    centre.m_currentCall = -1;
    centre.m_heldIndicator = 1;
    SetCallState(CALLSTATE_HELD);

    Sipp callee(ScenarioPath("callee_talks.xml"), {}, 5062, 7100);
    int active = -1;
    ASSERT_EQ(ua.MakeCall(MakeSipUri("bob", "127.0.0.2", "5062"), &active), 0);
    // With the new call filed as current, the end of a call can be matched to the held or the
    // active register by its id.
    centre.m_currentCall = active;

    const size_t before = reports.All().size();
    EXPECT_EQ(heldParty.Wait(kSlowWaitMs), 0) << heldParty.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The TALKING event reports a held call being taken up again, as the next test shows; here
    // nothing may be resumed.
    EXPECT_LT(reports.WaitFor(false, Sipagent_Call_TALKING, 0, before), 0) << reports.Sequence();
    EXPECT_LT(reports.WaitFor(false, Sipagent_Call_HANGUP, 0, before), 0) << reports.Sequence();
    EXPECT_EQ(centre.m_currentCall, active);
    // Both held registers are cleared, or a later end of the active call would find a held call
    // that no longer exists.
    EXPECT_EQ(centre.m_heldCall, -1);
    EXPECT_EQ(centre.m_heldIndicator, 0);
    EXPECT_EQ(ua.CallCount(), 1);

    // The active call's own end is reported as usual.
    EXPECT_EQ(callee.Wait(kSlowWaitMs), 0) << callee.Log();
    EXPECT_GE(reports.WaitFor(false, Sipagent_Call_HANGUP, kSlowWaitMs, before), 0) << reports.Sequence();
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));
}

// Ending the current call while another is held resumes the held one.
TEST_F(CallTest, CurrentCallEndingResumesTheHeldCall)
{
    auto& centre = bmPhoneControlCenter::Instance();
    ASSERT_EQ(Start(), 0);
    Sipp heldParty(ScenarioPath("hold.xml"), {"127.0.0.1:5060"});
    const int held = AnswerRinging();
    ASSERT_GE(held, 0) << heldParty.Log();
    ASSERT_TRUE(WaitState(CALLSTATE_TALKING));
    centre.SetHeldNumber(centre.GetLastNumber());
    centre.m_heldCall = held;
    ASSERT_EQ(ua.SetHold(held), 0);
    centre.m_currentCall = -1;
    centre.m_heldIndicator = 1;
    SetCallState(CALLSTATE_HELD);

    Sipp callee(ScenarioPath("callee_talks.xml"), {}, 5062, 7100);
    int active = -1;
    ASSERT_EQ(ua.MakeCall(MakeSipUri("bob", "127.0.0.2", "5062"), &active), 0);
    centre.m_currentCall = active;
    // The callee ends the active call; the test itself hangs up nothing.
    EXPECT_EQ(callee.Wait(kSlowWaitMs), 0) << callee.Log();
    const int resumed = reports.WaitFor(false, Sipagent_Call_TALKING, kSlowWaitMs);
    ASSERT_GE(resumed, 0) << reports.Sequence();
    // The text names alice, the held party, although bob was the last one called.
    EXPECT_EQ(reports.All()[resumed].text, "正在与  alice 通话");
    EXPECT_TRUE(WaitState(CALLSTATE_TALKING));
    // The held call moves into the current register and leaves the held one empty.
    EXPECT_EQ(centre.m_currentCall, held);
    EXPECT_EQ(centre.m_heldCall, -1);
    // The held party sees the release re-INVITE, then hangs up.
    EXPECT_EQ(heldParty.Wait(kSlowWaitMs), 0) << heldParty.Log();
}

} // namespace

namespace {

TEST_F(CallTest, CallToTheHostItselfDoesNotRingAndIsADirectAudioCall)
{
    // The ring path is set just as in the next test, which does start the ring thread, so the
    // silence here comes from the address called and not from the setting.
    settings->Write("/General", "InComingRingPath", "/nonexistent/ring.wav");
    ASSERT_EQ(Start(), 0);
    Sipp caller(ScenarioPath("call_to_host.xml"), {"127.0.0.1:5060"});
    ASSERT_TRUE(WaitState(CALLSTATE_RINGING)) << caller.Log();
    EXPECT_EQ(GetCallMediaType(), CALLTYPE_DIRECT_AUDIO);
    EXPECT_TRUE(IAXSoundPlayer::WaitIdle(0)); // no ring tone thread
    const int incoming = reports.WaitFor(false, Sipagent_Call_INCOMING, 0);
    ASSERT_GE(incoming, 0);
    EXPECT_EQ(reports.All()[incoming].text, "carol");
    EXPECT_EQ(ua.HangupCall(bmPhoneControlCenter::Instance().m_currentCall), 0);
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));
}

TEST_F(CallTest, OrdinaryIncomingCallStartsTheRingTone)
{
    settings->Write("/General", "InComingRingPath", "/nonexistent/ring.wav");
    ASSERT_EQ(Start(), 0);
    Sipp caller(ScenarioPath("rings_then_refused.xml"), {"127.0.0.1:5060"});
    ASSERT_TRUE(WaitState(CALLSTATE_RINGING)) << caller.Log();
    EXPECT_EQ(GetCallMediaType(), CALLTYPE_NONE);
    EXPECT_FALSE(IAXSoundPlayer::WaitIdle(100)); // the ring thread pauses between plays
    // Refusing it as busy ends the call and stops the ring tone.
    EXPECT_EQ(ua.HangupCall(bmPhoneControlCenter::Instance().m_currentCall, 486), 0);
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();
    // The ring thread ends on its own some time after the call, hence a wait and not an immediate
    // check.
    EXPECT_TRUE(IAXSoundPlayer::WaitIdle(kSlowWaitMs));
}

TEST_F(CallTest, AnIncomingCallIsCurrentBeforeItsRingingIsReported)
{
    // Whoever answers on the ringing state or the incoming event reads the
    // current call at once: it must already be the ringing one.
    ASSERT_EQ(Start(), 0);
    Sipp caller(ScenarioPath("rings_then_refused.xml"), {"127.0.0.1:5060"});
    const int ringing = reports.WaitFor(true, CALLSTATE_RINGING, kSlowWaitMs);
    ASSERT_GE(ringing, 0) << caller.Log();
    const int incoming = reports.WaitFor(false, Sipagent_Call_INCOMING, kSlowWaitMs);
    ASSERT_GE(incoming, 0) << reports.Sequence();
    const int call = bmPhoneControlCenter::Instance().m_currentCall;
    // Rules out -1, so the two comparisons below cannot pass with no call on both sides.
    ASSERT_GE(call, 0);
    const auto all = reports.All();
    // Each report carries the current call as it was when the report was made, so this checks the
    // moment of reporting and not the present value.
    EXPECT_EQ(all[ringing].currentCall, call);
    EXPECT_EQ(all[incoming].currentCall, call);
    EXPECT_EQ(ua.HangupCall(call, 486), 0);
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();
}

/// A UDP socket standing in for the peer's media port.
class MediaSocket {
public:
    explicit MediaSocket(uint16_t port)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        // 0 s and 100000 µs: recv gives up after 100 ms without a packet, so that Receive can look
        // at its deadline again. It may therefore overrun its time by about that much.
        timeval tv{0, 100000};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    }
    ~MediaSocket() { close(m_fd); }
    /// Packets received within `ms`: (payload type, first payload bytes).
    std::vector<std::pair<int, std::vector<uint8_t>>> Receive(int ms)
    {
        std::vector<std::pair<int, std::vector<uint8_t>>> out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            uint8_t buf[1500];
            const ssize_t n = recv(m_fd, buf, sizeof(buf), 0);
            // The fixed RTP header has 12 bytes; this also drops the -1 of a receive time-out. The
            // top bit of the second byte is the marker and is masked off: 0xE5 gives payload type
            // 101.
            if (n >= 12)
                out.emplace_back(buf[1] & 0x7f, std::vector<uint8_t>(buf + 12, buf + n));
        }
        return out;
    }

private:
    int m_fd = -1;
};

TEST_F(CallTest, DtmfGoesOutAsTelephoneEvents)
{
    // Bound before the call starts, so that the first packets find an open port. The number has to
    // be the media port that the scenario names in its answer.
    MediaSocket peer(7200);
    ASSERT_EQ(Start(), 0);
    Sipp callee(ScenarioPath("media_peer.xml"), {});
    int call = -1;
    ASSERT_EQ(ua.MakeCall(MakeSipUri("echo", "127.0.0.2", "5060"), &call), 0);
    ASSERT_TRUE(WaitState(CALLSTATE_TALKING)) << callee.Log();
    // Audio flows (silence from the null sound port), as PCMU.
    const auto audio = peer.Receive(300);
    ASSERT_FALSE(audio.empty());
    EXPECT_EQ(audio.back().first, 0);
    // 20 ms at 8000 samples a second are 160 samples, and PCMU uses one byte for each.
    EXPECT_EQ(audio.back().second.size(), 160u);

    ASSERT_EQ(ua.DialDtmf(call, "5"), 0);
    const auto after = peer.Receive(600);
    bool sawDigit = false, sawEnd = false;
    for (const auto& [pt, payload] : after) {
        // Audio packets may arrive in between and are skipped. A telephone event has 4 bytes: the
        // first is the digit's code, and the top bit of the second marks the end of the key press.
        if (pt != 101 || payload.size() < 4)
            continue;
        sawDigit = sawDigit || payload[0] == 5;
        sawEnd = sawEnd || (payload[0] == 5 && (payload[1] & 0x80));
    }
    EXPECT_TRUE(sawDigit);
    EXPECT_TRUE(sawEnd);
    EXPECT_NE(ua.DialDtmf(call, "x"), 0);
    EXPECT_EQ(ua.HangupCall(call), 0);
    EXPECT_EQ(callee.Wait(kSlowWaitMs), 0) << callee.Log();
}

} // namespace

namespace {

TEST_F(CallTest, WithSipOnEveryAddressMediaListensOnTheOneOurSdpNames)
{
    // In the test's namespace 127.0.0.1 is the only address: SIP listens
    // there and our SDP names it; no media socket takes every address.
    options.localAddress = "";
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(talvix::test::UdpBound("127.0.0.1", options.sipPort));
    const uint16_t video = GetVideoRtpPort(0);
    // port + 1 is an int, and a braced list needs one type throughout, hence the casts. The ports
    // come in pairs, the odd one out being each base port plus one.
    for (const uint16_t port : {options.rtpBasePort, static_cast<uint16_t>(options.rtpBasePort + 1), video,
             static_cast<uint16_t>(video + 1)}) {
        EXPECT_TRUE(talvix::test::UdpBound("127.0.0.1", port)) << port;
        EXPECT_FALSE(talvix::test::UdpBound("0.0.0.0", port)) << port;
    }
}

TEST_F(CallTest, OfferWithoutACommonCodecIsRefusedBeforeRinging)
{
    ASSERT_EQ(Start(), 0);
    Sipp caller(ScenarioPath("no_common_codec.xml"), {"127.0.0.1:5060"});
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();
    // E26 alone: neither the ringing state nor the incoming event was reported.
    EXPECT_EQ(reports.Sequence(), "E26");
    EXPECT_EQ(ua.CallCount(), 0);
}

} // namespace
