// Phone events as a subscriber on the session bus receives them: the client's
// soft phone registers with sipp through our softphone, places a call that
// sipp answers, holds and retrieves it, hangs up, and takes a call from sipp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/textctrl.h>

#include "ATLModuleHandle.h"
#include "AgentTestSupport.h"
#include "DaxJabberJob.h"
#include "PhoneIncomingDlg.h"
#include "SoftPhonePanel.h"
#include "event_subscriber.h"
#include "phone_fixture.h"

using sipagent::test::Sipp;
using talvix::test::SendMarker;
using talvix::test::Subscriber;

namespace {

// Adds the automation server to the soft phone fixture. It starts after the base fixture is up and
// stops before that is taken down. Both tests drive the phone through its windows, wait for the
// call state, and then look for the signal on the bus.
class PhoneEventsOnTheBus : public SoftPhoneClientFixture {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        SoftPhoneClientFixture::SetUp();
        ASSERT_TRUE(ATLModuleHandle::GetInstance()->InitATL(true));
    }
    void TearDown() override {
        ATLModuleHandle::GetInstance()->ExitATL();
        SoftPhoneClientFixture::TearDown();
    }
};

}  // namespace

TEST_F(PhoneEventsOnTheBus, RegisterCallHoldAndHangUpReachTheSubscriber) {
    // With -m 20 sipp ends by itself after twenty calls, which leaves ample room for the
    // registration and the one call made here.
    Sipp sipp(RegistrarScenario(), {"-m", "20"}, 5060, 7000);
    auto s = Subscriber::Create();
    ASSERT_TRUE(SignInAndRegister()) << sipp.Log();
    // Both strings are absent for a registration; the dialled number appears in the second place
    // in OnOutCalling below.
    EXPECT_TRUE(s->WaitFor("OnAudioRegisterSuccess", "((false, ''), (false, ''))"));

    SoftPhonePanel* small = Phone()->GetPanel();
    ASSERT_NE(small, nullptr);
    // The button has to be enabled before the click, and that can come later than the
    // registration.
    ASSERT_TRUE(PumpUntil([small] { return small->GetCallButton()->IsEnabled(); }, kSlowWaitMs));
    small->GetDialField()->SetValue("2001");
    ASSERT_TRUE(ClickButton(small->GetCallButton()));
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_TALKING)) << sipp.Log();
    EXPECT_TRUE(s->WaitFor("OnOutCalling", "((false, ''), (true, '2001'))"));
    // One answered outgoing call raises both signals: the call-out succeeded and the other side
    // answered.
    EXPECT_TRUE(s->WaitFor("OnAudioCallOutSuccess"));
    EXPECT_TRUE(s->WaitFor("OnAudioAnswerSuccess"));

    // The panel enables its buttons after the call state changed, later
    // still on a slow or sanitized run.
    ASSERT_TRUE(PumpUntil([small] { return small->GetHoldButton()->IsEnabled(); }, kSlowWaitMs));
    ASSERT_TRUE(ClickButton(small->GetHoldButton()));
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_HELD)) << sipp.Log();
    EXPECT_TRUE(s->WaitFor("OnAudioHoldSuccess"));
    ASSERT_TRUE(PumpUntil([small] { return small->GetHoldButton()->IsEnabled(); }, kSlowWaitMs));
    // The same button retrieves the call: the first click led to CALL_HELD, this one leads back to
    // CALL_TALKING and a signal of its own.
    ASSERT_TRUE(ClickButton(small->GetHoldButton()));
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_TALKING)) << sipp.Log();
    EXPECT_TRUE(s->WaitFor("OnAudioGetHoldSuccess"));

    ASSERT_TRUE(PumpUntil([small] { return small->GetHangUpButton()->IsEnabled(); }, kSlowWaitMs));
    ASSERT_TRUE(ClickButton(small->GetHangUpButton()));
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_NONE)) << sipp.Log();
    EXPECT_TRUE(s->WaitFor("OnAudioHangUp"));

    SendMarker();
    ASSERT_TRUE(s->WaitForMarker());
    // After the marker an empty list means that the failure was not raised. The single
    // OnOutCalling shows that hold and retrieve do not count as new calls.
    EXPECT_TRUE(s->ArgsOf("OnAudioCallOutFailure").empty());
    EXPECT_TRUE(s->ArgsOf("OnAudioRegisterFailure").empty());
    EXPECT_EQ(s->ArgsOf("OnOutCalling").size(), 1u);
}

TEST_F(PhoneEventsOnTheBus, AnAnsweredIncomingCallReachesTheSubscriber) {
    Sipp registrar(RegistrarScenario(), {"-m", "20"}, 5060, 7000);
    auto s = Subscriber::Create();
    ASSERT_TRUE(SignInAndRegister()) << registrar.Log();
    // A second sipp plays the caller, on other ports than the first because both run at once. -s
    // names the user to call, and -m 1 ends the program after one call, so that Wait below can
    // collect its exit code.
    Sipp caller(std::string(MAINACTIONS_SCENARIO_DIR) + "/caller_hangs_up.xml", {"-s", kVoip, "-m", "1", "127.0.0.1:5060"},
                5062, 7100);
    ASSERT_TRUE(PumpUntil([] { return !LiveWindows<PhoneIncomingDlg>().empty(); }, kSlowWaitMs)) << caller.Log();
    // The expected text stops after the opening quote: a caller must be given, but which one is
    // left open.
    EXPECT_TRUE(s->WaitFor("OnInComing", "((false, ''), (true, '"));
    ASSERT_TRUE(ClickLabel(LiveWindows<PhoneIncomingDlg>().front(), "Answer"));
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_TALKING)) << caller.Log();
    EXPECT_TRUE(s->WaitFor("OnAudioAnswerSuccess"));
    // The caller hangs up after a moment.
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_NONE)) << caller.Log();
    EXPECT_TRUE(s->WaitFor("OnAudioHangUp"));
    // sipp exits with 0 when its call went through the scenario successfully, so the caller's side
    // is checked too.
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();

    SendMarker();
    ASSERT_TRUE(s->WaitForMarker());
    // An answered incoming call is reported once and must not appear as an outgoing one.
    EXPECT_EQ(s->ArgsOf("OnInComing").size(), 1u);
    EXPECT_TRUE(s->ArgsOf("OnOutCalling").empty());
}
