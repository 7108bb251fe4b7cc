// Calls against sipp peers: ringing and busy, hold and release, transfer,
// INFO, requests outside a dialog, codec order in the offer.
#include "SipTestSupport.h"

#include "ProfileUaSettings.h"
#include "SipText.h"
#include "SoftphoneSettings.h"
#include "VideoSignalling.h"
#include "bmPhoneControlCenter.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

using namespace sipua;
using namespace sipua::test;

namespace {

class CallTest : public SipFixture {
protected:
    /// Answers the current incoming call once it rings.
    int AnswerRinging()
    {
        if (!WaitState(CALLSTATE_RINGING))
            return -1;
        const int id = bmPhoneControlCenter::Instance().m_currentCall;
        return ua.AnswerCall(id, 200) == 0 ? id : -1;
    }
};

TEST_F(CallTest, SecondCallerIsRefusedWhileTheFirstTalksAndOnlyTheFirstEndIsReported)
{
    ASSERT_EQ(Start(), 0);
    Sipp first(ScenarioPath("incoming_busy_first.xml"), {"127.0.0.1:5060"});
    const int call = AnswerRinging();
    ASSERT_GE(call, 0) << first.Log();
    ASSERT_TRUE(WaitState(CALLSTATE_TALKING)) << reports.Sequence();

    const size_t before = reports.All().size();
    Sipp second(ScenarioPath("incoming_busy_second.xml"), {"127.0.0.1:5060"}, 5062, 7100);
    EXPECT_EQ(second.Wait(5000), 0) << second.Log();
    // The refused call's end is swallowed: no hang-up, still talking.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(reports.WaitFor(false, Sipagent_Call_HANGUP, 0, before), 0) << reports.Sequence();
    EXPECT_EQ(bmPhoneControlCenter::Instance().m_callState, CALLSTATE_TALKING);
    EXPECT_EQ(bmPhoneControlCenter::Instance().m_currentCall, call);

    // The first caller's hang-up is reported.
    EXPECT_EQ(first.Wait(8000), 0) << first.Log();
    const int hangup = reports.WaitFor(false, Sipagent_Call_HANGUP, 2000, before);
    ASSERT_GE(hangup, 0) << reports.Sequence();
    EXPECT_EQ(reports.All()[hangup].text, "挂机 ");
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));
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
    for (int i = 0; i < 100 && ua.GetCallInfo(call, &info) && info.media != MediaStatus::LocalHold; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(info.media, MediaStatus::LocalHold);
    EXPECT_FALSE(ua.Bridge().IsConnected(info.confSlot, 0));
    ASSERT_EQ(ua.Reinvite(call, true), 0);
    for (int i = 0; i < 100 && ua.GetCallInfo(call, &info) && info.media != MediaStatus::Active; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(info.media, MediaStatus::Active);
    EXPECT_TRUE(ua.Bridge().IsConnected(info.confSlot, 0));
    EXPECT_TRUE(ua.Bridge().IsConnected(0, info.confSlot));
    EXPECT_EQ(caller.Wait(8000), 0) << caller.Log();
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));
}

TEST_F(CallTest, BlindTransferSendsReferAndHangsUpAfterTheSuccessNotify)
{
    ASSERT_EQ(Start(), 0);
    Sipp caller(ScenarioPath("transfer.xml"), {"127.0.0.1:5060"});
    const int call = AnswerRinging();
    ASSERT_GE(call, 0) << caller.Log();
    ASSERT_TRUE(WaitState(CALLSTATE_TALKING));
    const std::string target = MakeSipUri("bob", "127.0.0.2");
    ASSERT_EQ(target, "sip:bob@127.0.0.2");
    ASSERT_EQ(ua.TransferCall(call, target), 0);
    EXPECT_EQ(caller.Wait(8000), 0) << caller.Log();
    EXPECT_GE(reports.WaitFor(false, Sipagent_Call_HANGUP, 2000), 0) << reports.Sequence();
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));
    EXPECT_EQ(ua.CallCount(), 0);
}

TEST_F(CallTest, TransferTargetWithALineBreakIsRefused)
{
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
    EXPECT_EQ(caller.Wait(8000), 0) << caller.Log();
}

TEST_F(CallTest, RequestsOutsideADialogGet405WithAllowAndNotify400)
{
    ASSERT_EQ(Start(), 0);
    Sipp probe(ScenarioPath("stray.xml"), {"127.0.0.1:5060"});
    EXPECT_EQ(probe.Wait(5000), 0) << probe.Log();
    EXPECT_EQ(ua.CallCount(), 0);
}

class CodecOfferTest : public CallTest, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(CodecOfferTest, SelectedNameLeadsTheOffer)
{
    const auto [selected, mline] = GetParam();
    // The real settings file, in a folder of its own.
    SetConfigDirectory(TempDir());
    activeSettings = std::make_shared<ProfileUaSettings>();
    OpenConfig("/General").SetString("InComingRingPath", "");
    if (*selected)
        OpenConfig("/Codecs").SetString("SelectedName", selected);
    std::ifstream in(ScenarioPath("offer_codecs.xml.in"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string scenario = std::regex_replace(text.str(), std::regex("@MLINE@"), mline);
    const std::string path = TempDir() + "/offer_codecs.xml";
    std::ofstream(path) << scenario;

    Sipp callee(path, {});
    ASSERT_EQ(Start(), 0);
    int call = -1;
    ASSERT_EQ(ua.MakeCall(MakeSipUri("bob", "127.0.0.2", "5060"), &call), 0);
    EXPECT_EQ(callee.Wait(5000), 0) << callee.Log() << ua.LastLocalSdp();
    EXPECT_TRUE(WaitState(CALLSTATE_IDLE));

    const ProfileConfig codecs = OpenConfig("/Codecs");
    const std::vector<std::string> names = {"speex", "speex", "speex", "GSM", "PCMU", "PCMA"};
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(codecs.GetString("AvalibleName" + std::to_string(i)), names[i]);
    EXPECT_FALSE(codecs.HasKey("AvalibleName6"));
    EXPECT_EQ(codecs.GetString("SelectedName"), *selected ? selected : "PCMU");
    SetConfigDirectory("");
}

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
    centre.m_currentCall = -1;
    centre.m_heldIndicator = 1;
    SetCallState(CALLSTATE_HELD);

    Sipp callee(ScenarioPath("callee_talks.xml"), {}, 5062, 7100);
    int active = -1;
    ASSERT_EQ(ua.MakeCall(MakeSipUri("bob", "127.0.0.2", "5062"), &active), 0);
    centre.m_currentCall = active;

    const size_t before = reports.All().size();
    EXPECT_EQ(heldParty.Wait(8000), 0) << heldParty.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(reports.WaitFor(false, Sipagent_Call_TALKING, 0, before), 0) << reports.Sequence();
    EXPECT_LT(reports.WaitFor(false, Sipagent_Call_HANGUP, 0, before), 0) << reports.Sequence();
    EXPECT_EQ(centre.m_currentCall, active);
    EXPECT_EQ(centre.m_heldCall, -1);
    EXPECT_EQ(centre.m_heldIndicator, 0);
    EXPECT_EQ(ua.CallCount(), 1);

    // The active call's own end is reported as usual.
    EXPECT_EQ(callee.Wait(8000), 0) << callee.Log();
    EXPECT_GE(reports.WaitFor(false, Sipagent_Call_HANGUP, 2000, before), 0) << reports.Sequence();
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
    EXPECT_EQ(callee.Wait(8000), 0) << callee.Log();
    const int resumed = reports.WaitFor(false, Sipagent_Call_TALKING, 3000);
    ASSERT_GE(resumed, 0) << reports.Sequence();
    EXPECT_EQ(reports.All()[resumed].text, "正在与  alice 通话");
    EXPECT_TRUE(WaitState(CALLSTATE_TALKING));
    EXPECT_EQ(centre.m_currentCall, held);
    EXPECT_EQ(centre.m_heldCall, -1);
    // The held party sees the release re-INVITE, then hangs up.
    EXPECT_EQ(heldParty.Wait(8000), 0) << heldParty.Log();
}

} // namespace
