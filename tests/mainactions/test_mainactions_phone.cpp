// The main panel's soft phone: a real sign-in to a private prosody whose
// system configuration names sipp as the registrar; the phone API library
// starts our softphone, which registers and places and takes real calls.
// Refusals and page commands are tables on the started client.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <string>

#include <sqlite3.h>
#include <sys/prctl.h>

#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/button.h>
#include <wx/clntdata.h>
#include <wx/textctrl.h>

#include "AgentTestSupport.h"
#include "DAXCframe.h"
#include "DaxFrmMain.h"
#include "DirectPanel.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "DaxPeopleStore.h"
#include "DaxUserSimpleInfo.h"
#include "JabberEvent.h"
#include "OrgUtil.h"
#include "PanelEventTypes.h"
#include "PhoneIncomingDlg.h"
#include "SkinButton.h"
#include "SniffingEvtHandler.h"
#include "SoftPhonePanel.h"
#include "SystemConfigManage.h"
#include "bmPhoneControlCenter.h"
#include "event_pump.h"
#include "mainpanel_fixture.h"
#include "phone_fixture.h"
#include "phone_requests.h"
#include "recording_callback.h"
#include "topframe_fixture.h"

using sipagent::test::LiveAgents;
using sipagent::test::MakeTempDir;
using sipagent::test::ReadFile;
using sipagent::test::Scenario;
using sipagent::test::Sipp;
using sipagent::test::WaitNoAgents;
using talvix::test::kSlowWaitMs;
using talvix::test::ModalAnswer;
using talvix::test::PumpUntil;
using talvix::test::Has;

namespace {
// The scenario is used as it stands, unlike the registrar's, whose account is rewritten into a
// temporary copy. The number to call comes from sipp's -s argument instead. The directory is a
// macro that the build has to define.
std::string CallerScenario() {
    return std::string(MAINACTIONS_SCENARIO_DIR) + "/caller_hangs_up.xml";
}
}  // namespace

using MainActionsPhone = SoftPhoneClientFixture;

// No registrar runs in this test. The phone's state is written straight into the control centre,
// so each refusal can be reached without a real call, and what would be dialled is read from the
// recorded requests.
TEST_F(MainActionsPhone, RefusalsAndPageCommandsAsTables) {
    StartClient();
    DaxFrmMain* panel = Panel();
    ASSERT_NE(panel, nullptr);
    bmPhoneControlCenter* phone = Phone();
    talvix::test::PhoneRequests requests;
    // One row is one attempt: the phone's state, the number, then the box and the dial request it
    // must cause. Registration is judged before anything else, and a call state of 1 is busy even
    // with session type 0. An empty number from the dial panel passes silently. A page's "+49 (30)
    // 123-4" loses its spaces, brackets and hyphen and is dialled as "+49301234", while "12a" is
    // refused because of its letter.
    const struct {
        bool page;  // a page's MakeCall, else a dial-panel call
        int registered;
        int callState;
        int sessionType;
        const char* number;
        const char* box;      // "" none
        const char* dialled;  // "" nothing
    } cases[] = {
        {false, 0, 0, 0, "2001", "Register not succuess, cann't make call!", ""},
        {false, 2, 4, 1, "2001", "The phone is not in the state of idle,please hang up the call first and wait "
                                 "until the phone is idle", ""},
        {false, 2, 1, 0, "2001", "The phone is not in the state of idle,please hang up the call first and wait "
                                 "until the phone is idle", ""},
        {false, 2, 4, 2, "2001", "You have had a video, please hang up the video first", ""},
        {false, 2, 0, 0, "", "", ""},
        {false, 2, 0, 0, "2002", "", "dial 2002"},
        {true, 0, 0, 0, "2003", "Register faild, cann't make call", ""},
        {true, 2, 4, 2, "2003", "The phone is busy now, please dial later!", ""},
        {true, 2, 0, 0, "12a", "The page asked to dial something that is no phone number; nothing was dialled.", ""},
        {true, 2, 0, 0, "+49 (30) 123-4", "", "dial +49301234"},
    };
    // Each row sets all three state values and clears the recorded requests, so no row depends on
    // the one before it and rows can be added or moved freely.
    for (const auto& c : cases) {
        // A new recorder for each row keeps its message list to the boxes of this row alone.
        ModalAnswer answer(nullptr);
        phone->SetRegisterEvent(c.registered);
        phone->SetCallState(c.callState);
        phone->SetCallSessionType(c.sessionType);
        requests.Clear();
        // The page gets an empty string whether the call is refused or dialled, so only the box
        // and the recorded request tell the two apart.
        if (c.page)
            EXPECT_EQ(PageCall(c.number), wxString());
        else
            ExternalCall(c.number);
        // An empty column demands that no box appears at all. Otherwise exactly one box with
        // exactly this text is accepted, so a second box fails the row too.
        const wxString box = c.box;
        if (box.empty())
            EXPECT_TRUE(answer.messages.empty()) << c.number;
        else
            EXPECT_EQ(answer.messages, std::vector<wxString>{box}) << c.number;
        const wxString dialled = c.dialled;
        EXPECT_EQ(requests.Last(), dialled) << c.number;
    }
    // The dial-panel call brings the soft-phone tab forward.
    PumpUntil([panel] { return panel->GetTabPage(DaxFrmMain::ID_TAB_SOFTPHONE)->IsShown(); },
                            kSlowWaitMs);
    // The result of the wait above is dropped, so this check is the one that fails when the tab
    // has not come forward in time.
    EXPECT_TRUE(panel->GetTabPage(DaxFrmMain::ID_TAB_SOFTPHONE)->IsShown());

    // Page commands: the two names in any case; too few arguments do nothing.
    for (const char* name : {"makecall", "MAKECALL", "MakeCall", "openbbssection", "OPENBBSSECTION"})
        EXPECT_TRUE(panel->JScriptCheck(name)) << name;
    // A name outside the two commands has to be turned down here, so that the check does not
    // simply accept every name.
    EXPECT_FALSE(panel->JScriptCheck("OpenIE"));
    {
        ModalAnswer answer(nullptr);
        requests.Clear();
        // The phone is deliberately unregistered. In the table a page's call in that state raises
        // a box, so silence here shows that the missing argument is noticed before the
        // registration is looked at.
        phone->SetRegisterEvent(0);
        EXPECT_EQ(panel->JScriptProcess("MakeCall", wxArrayString()), wxString());
        wxArrayString one;
        one.Add("7");
        EXPECT_EQ(panel->JScriptProcess("OpenBBSSection", one), wxString());
        EXPECT_TRUE(answer.messages.empty());
        EXPECT_TRUE(requests.Empty());
    }

    // The desk-phone tab shows for the integer 0 only.
    SkinButton* deskPhone = panel->GetRenderer().GetSkinButton(DaxFrmMain::ID_TAB_DESKPHONE);
    ASSERT_NE(deskPhone, nullptr);
    deskPhone->Show(false);
    // The order matters: with the button hidden beforehand, 1 must leave it hidden and only then
    // may 0 show it.
    for (const int value : {1, 0}) {
        JabberEvent dpx(jabEVT_JABBER_DPX_COME, 0);
        dpx.SetInt(value);
        panel->GetEventHandler()->ProcessEvent(dpx);
        EXPECT_EQ(deskPhone->IsShown(), value == 0) << value;
    }
    // The default skin has no button 1213: the panel is not configured for call-centre mode.
    ASSERT_EQ(panel->GetRenderer().GetSkinButton(1213), nullptr);
    EXPECT_EQ(panel->IsCallCenterConfig(), 0);
}

// SetUp clears the voice configuration, so the test supplies a registrar and a password itself.
// That leaves the missing library as the reason for the refusal.
TEST_F(MainActionsPhone, MissingLibraryIsRefusedWithABox) {
    StartClient();
    VoiceConfig voice;
    voice.host = "127.0.0.2";
    voice.password = "s3cret";
    SystemConfigManage::GetInstance()->SetVoiceConfig(voice);
    bmPhoneControlCenter* phone = Phone();
    // The temporary folder is newly made and nothing is put in it, so the path names a file that
    // does not exist.
    phone->SetLibraryPath(wxString(MakeTempDir()) + "/libcallapi.so");
    ModalAnswer answer(nullptr);
    phone->StartUp(Panel()->GetTabPage(DaxFrmMain::ID_TAB_SOFTPHONE), kVoip, kVoip);
    // This has to be an assertion that ends the test, because the next line reads the first
    // message and would run past an empty list.
    ASSERT_TRUE(PumpUntil([&] { return !answer.messages.empty(); }, kSlowWaitMs));
    EXPECT_EQ(answer.messages[0], "The soft phone cannot start: its phone library is missing or damaged.");
    EXPECT_FALSE(phone->IsLoaded());
    EXPECT_FALSE(phone->GetLoadError().empty());
    EXPECT_TRUE(LiveAgents().empty());
}

// One long scenario on a single registration. Each part waits for CALL_NONE before the next one
// dials, since a call placed while another is up would be refused as busy.
TEST_F(MainActionsPhone, RegistersCallsFromTabPageAndDirectoryAndHangsUpOnClose) {
    // sipp must be up before the sign-in, which waits for the registration to succeed. Port 5060
    // is the one the suite's system configuration names. With -m sipp ends after that many calls,
    // so the limit has to cover the registrations as well as the calls made below.
    Sipp sipp(RegistrarScenario(), {"-m", "20"}, 5060, 7000);
    // An automation object's event tap sees the phone's steps.
    talvix::test::RecordingCallBack reports;
    // The tap is registered before the sign-in so that it also catches the registration report. It
    // holds a pointer to the recorder, which is declared first and therefore destroyed last.
    SniffingEvtHandler tap;
    tap.RegisterCallBack(&reports);
    // Waits until some report begins with the prefix; rfind with position 0 looks only at the
    // start of the text. The whole list is searched each time, so a report that came earlier still
    // counts and the order of the steps is not checked.
    const auto reported = [&](const std::string& prefix) {
        return PumpUntil([&] {
            for (const std::string& r : reports.Reports())
                if (r.rfind(prefix, 0) == 0) return true;
            return false;
        });
    };
    ASSERT_TRUE(SignInAndRegister()) << sipp.Log();
    EXPECT_TRUE(reported("OnAudioRegisterSuccess|<null>|<null>"));
    bmPhoneControlCenter* phone = Phone();
    ASSERT_TRUE(phone->IsLoaded());
    const std::vector<pid_t> agents = LiveAgents();
    ASSERT_EQ(agents.size(), 1u);
    EXPECT_TRUE(Has(sipp.Log(), "REGISTER sip:")) << sipp.Log();
    EXPECT_EQ(SystemConfigManage::GetInstance()->GetAudioServerIp(), "127.0.0.2");

    // Starting again leaves the one softphone.
    Panel()->LoadSoftPhone();
    Panel()->LoadSoftPhone();
    // Comparing process ids shows more than a count would: the softphone was neither doubled nor
    // replaced by a new one.
    EXPECT_EQ(LiveAgents(), agents);

    // From the tab's small phone.
    SoftPhonePanel* small = phone->GetPanel();
    ASSERT_NE(small, nullptr);
    // ClickButton refuses a disabled button, so the panel must have caught up with the
    // registration before the click.
    ASSERT_TRUE(PumpUntil([small] { return small->GetCallButton()->IsEnabled(); }, kSlowWaitMs));
    EXPECT_EQ(small->GetStateText(), "Registered");
    small->GetDialField()->SetValue("2001");
    ASSERT_TRUE(ClickButton(small->GetCallButton()));
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_TALKING)) << sipp.Log();
    EXPECT_EQ(phone->GetCallSessionType(), bmPhoneControlCenter::SESSION_AUDIO);
    ASSERT_TRUE(PumpUntil([small] { return small->GetStateText() == "Talking"; }, kSlowWaitMs));
    ASSERT_TRUE(ClickButton(small->GetHoldButton()));
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_HELD)) << sipp.Log();
    // One button both holds and retrieves. Waiting for its label to change makes sure that the
    // second click is taken as a retrieve.
    ASSERT_TRUE(PumpUntil([small] { return small->GetHoldButton()->GetLabel() == "Retrieve"; }, kSlowWaitMs));
    ASSERT_TRUE(ClickButton(small->GetHoldButton()));
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_TALKING)) << sipp.Log();
    ASSERT_TRUE(ClickButton(small->GetHangUpButton()));
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_NONE)) << sipp.Log();
    EXPECT_TRUE(reported("OnOutCalling|<null>|2001"));
    EXPECT_TRUE(reported("OnAudioCallOutSuccess"));
    EXPECT_TRUE(reported("OnAudioAnswerSuccess"));
    EXPECT_TRUE(reported("OnAudioHoldSuccess"));
    EXPECT_TRUE(reported("OnAudioGetHoldSuccess"));
    EXPECT_TRUE(reported("OnAudioHangUp|"));
    // Reports are kept from the start of the test, so this covers the registration and the whole
    // first call.
    for (const std::string& r : reports.Reports()) EXPECT_EQ(r.find("OnAudioCallOutFailure"), std::string::npos) << r;

    // From a page; a page's "12a" dials nothing.
    {
        ModalAnswer answer(nullptr);
        talvix::test::PhoneRequests requests;
        EXPECT_EQ(PageCall("12a"), wxString());
        EXPECT_EQ(answer.messages.size(), 1u);
        EXPECT_TRUE(requests.Empty());
        EXPECT_EQ(phone->GetCallState(), bmPhoneControlCenter::CALL_NONE);
    }
    EXPECT_EQ(PageCall("2001"), wxString());
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_TALKING)) << sipp.Log();
    {
        // The first call is still up. The page and the dial panel must each raise their own box,
        // which makes two.
        ModalAnswer answer(nullptr);
        PageCall("2001");
        ExternalCall("2001");
        EXPECT_EQ(answer.messages.size(), 2u) << "busy: both refused";
    }
    // The handler is called directly and needs some event as its argument, so an event of the null
    // type will do.
    wxCommandEvent hangUp(wxEVT_NULL, 0);
    phone->OnCallHangUp(hangUp);
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_NONE)) << sipp.Log();

    // From the directory: a double click on a person with a VoIP number shows
    // the soft-phone tab and dials.
    Panel()->ShowTab(DaxFrmMain::ID_TAB_DIRECT);
    auto* directory = dynamic_cast<DirectPanel*>(Panel()->GetTabPage(DaxFrmMain::ID_TAB_DIRECT));
    ASSERT_NE(directory, nullptr);
    // The entries are loaded again so that they include bob, whom SignInAndRegister wrote into the
    // user database with the number 2001.
    directory->LoadDirects();
    const auto& entries = directory->GetEntries();
    const auto bob = std::find_if(entries.begin(), entries.end(), [](const OrgUserRecord& e) { return e.mobile == "2001"; });
    ASSERT_NE(bob, entries.end());
    // The list shows one row for each entry, so the numbers of the two agree.
    EXPECT_EQ(directory->GetList()->GetCount(), entries.size());
    ASSERT_TRUE(directory->DialEntry(static_cast<size_t>(bob - entries.begin())));
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_TALKING)) << sipp.Log();
    ASSERT_TRUE(PumpUntil([this] { return Panel()->GetTabPage(DaxFrmMain::ID_TAB_SOFTPHONE)->IsShown(); },
                          kSlowWaitMs));

    // Closing mid-call: sipp sees the BYE and no softphone stays behind.
    const size_t byes = [&] {
        // The calls hung up earlier have already left BYE lines in the log, so finding one proves
        // nothing. This count is the baseline that the closing below must exceed.
        const std::string log = sipp.Log();
        size_t n = 0;
        for (size_t at = log.find("BYE sip:"); at != std::string::npos; at = log.find("BYE sip:", at + 1)) ++n;
        return n;
    }();
    // TearDown calls Shutdown once more, so it has to tolerate a phone that is already closed.
    phone->Shutdown();
    EXPECT_TRUE(WaitNoAgents(kSlowWaitMs));
    EXPECT_TRUE(PumpUntil(
        [&] {
            // The log is fetched anew on each poll, because it grows while sipp runs and an older
            // copy would never show the new BYE.
            const std::string log = sipp.Log();
            size_t n = 0;
            for (size_t at = log.find("BYE sip:"); at != std::string::npos; at = log.find("BYE sip:", at + 1)) ++n;
            return n > byes;
        },
        kSlowWaitMs))
        << sipp.Log();
    EXPECT_FALSE(phone->IsLoaded());
}

TEST_F(MainActionsPhone, IncomingCallIsAnsweredFromTheTip) {
    Sipp registrar(RegistrarScenario(), {"-m", "20"}, 5060, 7000);
    ASSERT_TRUE(SignInAndRegister()) << registrar.Log();
    Sipp caller(CallerScenario(), {"-s", kVoip, "-m", "1", "127.0.0.1:5060"}, 5062, 7100);
    ASSERT_TRUE(PumpUntil([] { return !LiveWindows<PhoneIncomingDlg>().empty(); }, kSlowWaitMs)) << caller.Log();
    PhoneIncomingDlg* tip = LiveWindows<PhoneIncomingDlg>().front();
    // The test hands sipp no caller name, so the tip can only have "carol" from the call itself.
    EXPECT_EQ(tip->GetNumber(), "carol");
    EXPECT_EQ(Phone()->GetCallState(), bmPhoneControlCenter::CALL_RINGING);
    ASSERT_TRUE(ClickLabel(tip, "Answer"));
    // The state is polled, so the caller's scenario must hold the call long enough for
    // CALL_TALKING to be seen before it hangs up.
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_TALKING)) << caller.Log();
    // The caller hangs up after a moment.
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_NONE)) << caller.Log();
    // sipp exits with 0 only when its calls went through as the scenario describes, so this checks
    // the caller's side too.
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();
}
