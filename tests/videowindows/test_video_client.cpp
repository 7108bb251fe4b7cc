// The client's side of peer video against sipp: a real sign-in, the soft
// phone registered with sipp through our softphone, and a second XMPP user
// (bob) whose video requests arrive as real pushed messages.
#include <gtest/gtest.h>

#include <string>

#include "bare_xmpp_client.h"
#include "MessageConfig.h"
#include "PhoneRequestDlg.h"
#include "VideoCallFrame.h"
#include "phone_fixture.h"

using sipagent::test::Sipp;
using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;

using VideoClient = SoftPhoneClientFixture;

TEST_F(VideoClient, VideoRequestsCallTheirPeerWithVideoAndVoiceRequestsDialIt) {
    ASSERT_TRUE(s_xmpp->AddUser("bob", "secret"));
    Sipp sipp(RegistrarScenario(), {"-m", "20"}, 5060, 7000);
    ASSERT_TRUE(SignInAndRegister()) << sipp.Log();
    BareXmppClient bob("bob", s_xmpp->Domain(), "secret", "desk", "127.0.0.1", s_xmpp->Port(), s_xmpp->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));

    // bob's voice-call request: its tip's "Accept" dials bob's VoIP number.
    const size_t invites = Received(sipp, "INVITE sip:2001@");
    bob.Send("<message to='alice@localhost'><voicecall xmlns='urn:talvix:voicecall'/></message>");
    ASSERT_TRUE(PumpUntil([] { return !LiveWindows<PhoneRequestDlg>().empty(); }, kSlowWaitMs));
    PhoneRequestDlg* tip = LiveWindows<PhoneRequestDlg>().front();
    EXPECT_EQ(tip->GetPeer(), "bob@localhost");
    ASSERT_TRUE(ClickLabel(tip, "Accept"));
    ASSERT_TRUE(PumpUntil([&] { return Received(sipp, "INVITE sip:2001@") > invites; }, kSlowWaitMs)) << sipp.Log();
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_TALKING)) << sipp.Log();
    wxCommandEvent hangUp(wxEVT_NULL, 0);
    Phone()->OnCallHangUp(hangUp);
    EXPECT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_NONE)) << sipp.Log();

    // Type 601: through the registered soft phone to the VoIP number; peer to
    // peer (codecs present, soft phone not registered) straight to the address.
    const struct {
        bool p2p;
        const char* requestLine;
    } cases[] = {
        {false, "INVITE sip:2001@127.0.0.2:5060 "},
        {true, "INVITE sip:127.0.0.2:5060 "},
    };
    for (const auto& c : cases) {
        SetP2PVideoOpen(c.p2p);
        const size_t invites = Received(sipp, c.requestLine);
        const size_t byes = Received(sipp, "BYE sip:");
        if (c.p2p) Phone()->SetRegisterEvent(0);  // the top frame then chooses peer to peer
        bob.Send("<message to='alice@localhost'><video xmlns='urn:talvix:video' type='601' number='2001' "
                 "address='127.0.0.2:5000'/></message>");
        ASSERT_TRUE(PumpUntil([] { return VideoCallFrame::Current() != nullptr; }, kSlowWaitMs)) << c.p2p;
        Phone()->SetRegisterEvent(bmPhoneControlCenter::REGISTERED);  // as it really is
        ASSERT_TRUE(PumpUntil([&] { return Received(sipp, c.requestLine) > invites; }, kSlowWaitMs)) << sipp.Log();
        ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_TALKING)) << sipp.Log();
        // One voice line and the one video line the softphone adds.
        const std::string invite = LastInvite(sipp);
        EXPECT_EQ(Lines(invite, "m=audio "), 1u) << invite;
        EXPECT_EQ(Lines(invite, "m=video "), 1u) << invite;

        VideoCallFrame* frame = VideoCallFrame::Current();
        EXPECT_NE(frame->GetLocalWindowId(), 0);
        ASSERT_TRUE(ClickButton(frame->GetHangUpButton()));
        EXPECT_TRUE(PumpUntil([&] { return Received(sipp, "BYE sip:") > byes; }, kSlowWaitMs)) << sipp.Log();
        EXPECT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_NONE)) << sipp.Log();
        EXPECT_EQ(VideoCallFrame::Current(), nullptr);
    }
    SetP2PVideoOpen(false);
}
