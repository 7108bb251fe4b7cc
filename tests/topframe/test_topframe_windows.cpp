// The top frame's handlers with events built by hand: messages and their
// sounds, SMS, presence toasts, web applications, phone and conference
// requests, history views, lectures, fax results and user lists.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/clntdata.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "DaxChatRoom.h"
#include "DaxDataCollect.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "DaxSmsManager.h"
#include "DaxSmsRecvFrame.h"
#include "DaxTaskBarManager.h"
#include "CorlanEventTypes.h"
#include "HtmlDialog.h"
#include "HtmlFrame.h"
#include "HtmlTipBox.h"
#include "IQLectureProvider.h"
#include "IQMucSessionProvider.h"
#include "IQProviderManager.h"
#include "Packet_Iq.h"
#include "Interceptor.h"
#include "InterceptorContext.h"
#include "DefaultInterceptorPoint.h"
#include "JabberMessageEvent.h"
#include "JabberSimpleEvent.h"
#include "MessageConfig.h"
#include "MessageManager.h"
#include "MsgManager.h"
#include "HistoryLinesView.h"
#include "MsgMgrFrame.h"
#include "MsgRecvFrame.h"
#include "Packet_Iq.h"
#include "SysMsgRecDlg.h"
#include "DaxUserSimpleInfo.h"
#include "OrgEventTypes.h"
#include "PanelEventTypes.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "RosterContacts.h"
#include "DaxMainFrame.h"
#include "PresenceNotices.h"
#include "ToasterBox.h"
#include "TopFrameEventTypes.h"
#include "TopFramePackets.h"
#include "TopPhoneIncomingFrm.h"
#include "AudioConferenceDlg.h"
#include "PhoneIncomingDlg.h"
#include "PhoneRequestDlg.h"
#include "VideoCallFrame.h"
#include "VideoManager.h"
#include "ChatWindowConfig.h"
#include "bmPhoneControlCenter.h"
#include "event_pump.h"
#include "phone_requests.h"
#include "topframe_fixture.h"

using talvix::test::ModalAnswer;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;

namespace {

/// Answers a named interceptor with a fixed value.
class FixedInterceptor : public Interceptor {
public:
    // Registers itself under the name on construction and leaves in the destructor, so the answer
    // holds for the object's scope. A test must keep the object alive for as long as the code it
    // drives may ask for that name.
    FixedInterceptor(const wxString& name, int answer) : m_name(name), m_answer(answer) {
        RegisterInerceptor(name, this);
    }
    ~FixedInterceptor() override { UnRegisterInterceptor(m_name, this); }
    // The interceptor point is ignored, so whatever arguments the caller packs into it cannot
    // change the answer.
    int intercept(DefaultInterceptorPoint*) override { return m_answer; }

private:
    wxString m_name;
    int m_answer;
};

/// Counts the user event the top frame passes on, and what it carried.
class UserComeProbe : public wxEvtHandler {
public:
    // Two steps are needed: Register makes the event centre deliver to this handler, and Bind says
    // what to do with the delivered event. The probe must exist before the event under test is
    // sent.
    UserComeProbe() {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_USER_COME, "test", "usercome");
        Bind(jabEVT_JABBER_USER_COME, [this](JabberEvent& e) {
            const auto* users = static_cast<DaxDataCollect*>(e.GetClientData());
            seen.push_back(e.GetString() + wxString::Format("|%zu|%ld", users ? users->GetCount() : 0, e.GetExtraLong()));
        });
    }
    // Leaves the centre before the handler is destroyed; otherwise a user event in a later test
    // could be delivered to a dead object.
    ~UserComeProbe() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    std::vector<wxString> seen;
};

/// Clicks the button `label` of a tip as the user would.
bool ClickButton(wxWindow* tip, const wxString& label) {
    // Searches below `tip` alone, so the same label in another window is not hit. The label must
    // be the text as displayed, which is why callers pass it through _(). A missing label and a
    // window that is no button both end in false.
    auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel(label, tip));
    if (!button) return false;
    // The event carries the button's id and object, so handlers bound by id and handlers that look
    // at the source both work. It is processed before the function returns, so callers can check
    // the effects without pumping events. The result is true if some handler took the click.
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    return button->ProcessWindowEvent(click);
}

// Builds a chat message without a session id. Tests for other kinds start from it too and
// overwrite the type afterwards.
MessageBean ChatFrom(const wxString& sender, const wxString& body) {
    MessageBean bean;
    bean.SetSender(sender);
    bean.SetBody(body);
    bean.SetMessageType(MESSAGE_CHAT);
    return bean;
}

}  // namespace

// Sets up a logged-in user with a record store and fake senders, then starts the top frame. The
// managers it touches are singletons that outlive a test, so what SetUp and the test bodies leave
// in them has to be undone in TearDown.
class TopFrameWindows : public talvix::test::TopFrameFixture {
protected:
    void SetUp() override {
        TopFrameFixture::SetUp();
        DaxJabberJob::GetInstance()->SetMyJid("alice@corp.example/DAXJABBER");
        DaxRecordManager* records = DaxRecordManager::GetInstance();
        // The path has to be set before the connection is reset, so that the store opens under
        // this test's home. If opening fails, the fatal assertion skips the test body, but gtest
        // still runs TearDown.
        records->SetRecordPath(wxString::FromUTF8(m_home) + "/users/alice");
        ASSERT_TRUE(records->ReSetRecordConn());
        // Outgoing messages are reported as sent without going anywhere, so no test needs a
        // server.
        MessageManager::GetInstance()->SetSender([](const wxString&, bool, const wxString&) { return true; });
        // The lambda captures the fixture, so TearDown has to take it out again before the fixture
        // object is gone.
        MessageManager::GetInstance()->SetStanzaSender([this](const wxString& xml) {
            stanzas.push_back(xml);
            return true;
        });
        // Comes last, so that whatever the start reads finds the JID, the record store and the
        // senders already in place.
        Start();
    }
    void TearDown() override {
        // Chat pages go first, while the senders are still installed, so anything a closing page
        // sends still meets the fakes. The base class comes last because the steps before it still
        // work on the application it set up.
        MessageManager::GetInstance()->DeleteAllPages();
        MessageManager::GetInstance()->SetSender(nullptr);
        MessageManager::GetInstance()->SetStanzaSender(nullptr);
        DaxTaskBarManager::GetInstance()->StopFlashTask();
        DaxRecordManager::Release();
        RosterContacts::GetInstance()->Clear();
        bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
        // Register and call states of the phone centre are changed by several tests; a value left
        // over would decide whether the next test's calls are dialled, tipped or dropped.
        phone->SetRegisterEvent(0);
        phone->SetCallState(0);
        TopFrameFixture::TearDown();
    }
    // Hands the event straight to the top frame and returns whether it was handled. Processing is
    // synchronous, so payloads on the caller's stack stay valid for the whole call.
    bool Send(wxEvent& event) { return m_top->GetEventHandler()->ProcessEvent(event); }
    // Takes the route through the event centre instead, so it also covers the top frame's
    // registration for that event type: an unregistered type would never arrive.
    bool SendThroughCentre(wxEvent& event) { return DaxJabberEventCenter::GetInstance()->SendEvent(event, 0); }

    std::vector<wxString> stanzas;
    // Collects what would go to the soft phone as text such as "dial 9010". Tests that loop over
    // cases clear it at the start of a row.
    talvix::test::PhoneRequests phoneRequests;
};

TEST_F(TopFrameWindows, MessagesReachTheirRoomsWithSoundByTheRules) {
    const wxString sound = GetLocalPath() + "/sounds/msg.wav";
    const struct {
        const char* sender;
        const char* body;
        bool soundOn;
        bool shown;
        bool played;
    } cases[] = {
        {"bob@corp.example/desk", "hi", true, true, true},
        {"bob@corp.example/desk", "quiet", false, true, false},
        {"Alice@corp.example/laptop", "my own", true, false, false},  // another resource of the user
    };
    // The journal keeps growing, so each row is judged by its increase. Across the rows the count
    // goes 0 to 1 for "hi", then stays at 1 for "quiet" and for "my own".
    size_t before = 0;
    for (const auto& c : cases) {
        SetAudioSwitch(c.soundOn);
        JabberMessageEvent event(jabEVT_JABBER_MSG, 0);
        event.SetBean(ChatFrom(c.sender, c.body));
        SendThroughCentre(event);
        // The lookup gets the full JID with its resource, while further down the bare JID is
        // expected to find the same room. For the user's own message either no room or a room
        // without that line counts as not shown.
        DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom(c.sender);
        // Compares the last line rather than searching all of them, so "quiet" cannot pass on the
        // strength of the earlier "hi" in the same room.
        const bool shown = room && !room->GetLines().empty() && room->GetLines().back().text == c.body;
        EXPECT_EQ(shown, c.shown) << c.body;
        const size_t played = JournalCount("sound " + std::string(sound.utf8_str()));
        EXPECT_EQ(played - before, c.played ? 1u : 0u) << c.body;
        before = played;
    }
    // An empty body plays nothing (and shows nothing).
    SetAudioSwitch(true);
    MessageBean empty = ChatFrom("bob@corp.example/desk", "");
    const size_t sounds = JournalCount("sound ");
    // Calls the handler directly, without an event, since the rule about empty bodies belongs to
    // it.
    m_top->DoMessageComing(empty);
    EXPECT_EQ(JournalCount("sound "), sounds);

    // The hidden room flashes the tray under the sender's JID and toasts.
    DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@corp.example");
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->IsShown());
    EXPECT_TRUE(DaxTaskBarManager::GetInstance()->IsFlashing("bob@corp.example"));
    EXPECT_GE(ToasterBox::GetLiveCount(), 1);
    // The two are "hi" and "quiet". Neither the user's own message from another resource nor the
    // empty body adds to Bob's unread count.
    EXPECT_EQ(DaxRecordManager::GetInstance()->CountUnread("bob@corp.example"), 2);
    // Showing the room is what marks its messages as read: it has to stop the tray flashing and
    // clear the stored unread count together.
    room->ShowRoom();
    EXPECT_FALSE(DaxTaskBarManager::GetInstance()->IsFlashing("bob@corp.example"));
    EXPECT_EQ(DaxRecordManager::GetInstance()->CountUnread("bob@corp.example"), 0);
}

TEST_F(TopFrameWindows, BroadcastsAndNoticesOpenTheirOwnWindows) {
    MessageBean broadcast = ChatFrom("corp.example", "Fire drill at 3");
    broadcast.SetMessageType(MESSAGE_BROADCAST);
    broadcast.SetSessionId("b-1");
    MessageBean notice = ChatFrom("corp.example", "Server update tonight");
    notice.SetMessageType(MESSAGE_NOTICE);
    notice.SetSessionId("n-1");
    // Both kinds enter by the same handler as chats, and the message type picks the window. Window
    // and tray flash are keyed by the session id, not by the sender as for chats, so two
    // broadcasts from one server stay apart.
    m_top->DoMessageComing(broadcast);
    m_top->DoMessageComing(notice);
    EXPECT_NE(MsgRecvFrame::GetFrame("b-1"), nullptr);
    EXPECT_NE(SysMsgRecDlg::GetFrame("n-1"), nullptr);
    EXPECT_TRUE(DaxTaskBarManager::GetInstance()->IsFlashing("b-1"));
    EXPECT_TRUE(DaxTaskBarManager::GetInstance()->IsFlashing("n-1"));
    // Neither kind may create a chat room for the server's JID.
    EXPECT_EQ(MessageManager::GetInstance()->GetRoomCount(), 0u);
}

TEST_F(TopFrameWindows, SmsFlashesOrOpensByTheChatFrameType) {
    const struct {
        int frameType;
        const char* mobile;
        bool flashing;
        bool window;
    } cases[] = {{0, "+1 555 0100", true, false}, {3, "+1 555 0101", false, true}, {1, "+1 555 0102", false, false}};
    for (const auto& c : cases) {
        // The row's second value decides the outcome: 0 flashes the tray, 3 opens the window at
        // once, 1 does neither. Each row uses its own number, so a window opened by one cannot
        // affect the next.
        SetChatFrameType(5, c.frameType);
        SmsMobileBean sms;
        sms.SetMobile(c.mobile);
        sms.SetSmsMsg("call me back");
        sms.SetCookie("c-1");
        JabberMessageEvent event(jabEVT_JABBER_SMS_MOBILE, 0);
        event.SetSmsMobileBean(sms);
        SendThroughCentre(event);
        EXPECT_EQ(DaxTaskBarManager::GetInstance()->IsFlashing(c.mobile), c.flashing) << c.frameType;
        DaxSmsRecvFrame* frame = DaxSmsManager::FindFrame(c.mobile);
        // No frame and a hidden frame both count as no window. Where a frame exists, even a hidden
        // one, its transcript must already hold the text.
        EXPECT_EQ(frame != nullptr && frame->IsShown(), c.window) << c.frameType;
        if (frame) {
            EXPECT_NE(frame->GetTranscript().Find("call me back"), wxNOT_FOUND);
        }
    }
    // With its window open, the next SMS of that number lands there and nothing flashes.
    SmsMobileBean again;
    // The setting is still 1 from the last row, which by itself neither flashes nor opens
    // anything. The text can therefore arrive only because this number's window is already open
    // from the second row.
    again.SetMobile("+1 555 0101");
    again.SetSmsMsg("second one");
    JabberMessageEvent event(jabEVT_JABBER_SMS_MOBILE, 0);
    event.SetSmsMobileBean(again);
    SendThroughCentre(event);
    EXPECT_NE(DaxSmsManager::FindFrame("+1 555 0101")->GetTranscript().Find("second one"), wxNOT_FOUND);
    EXPECT_FALSE(DaxTaskBarManager::GetInstance()->IsFlashing("+1 555 0101"));
}

TEST_F(TopFrameWindows, PresenceToastsOnlyForContactsThatChanged) {
    RosterContacts::GetInstance()->SetContacts({{"bob@corp.example", "Bob", {}}, {"carol@corp.example", "Carol", {}}});
    // The user's own state has to be online first: the Carol case below shows that no toast
    // appears while it is offline.
    PresenceManager::GetInstance()->SetMySubPrence(PTYPE_AVAILABLE);
    // Returns by how many the live toasts grew, so toasts left from earlier calls do not matter.
    // The event holds just a pointer to the local Presence, which is fine because Send finishes
    // before the lambda returns.
    const auto presence = [&](const wxString& jid, PTYPE type) {
        Presence p;
        p.SetJid(jid);
        p.SetType(type);
        JabberSimpleEvent e(jabEVT_JABBER_PRESENCE, 0);
        e.SetBean(&p);
        const int before = ToasterBox::GetLiveCount();
        Send(e);
        return ToasterBox::GetLiveCount() - before;
    };
    EXPECT_EQ(presence("bob@corp.example/desk", PTYPE_AVAILABLE), 1);   // was offline
    EXPECT_EQ(presence("bob@corp.example/desk", PTYPE_AVAILABLE), 0);   // no change
    EXPECT_EQ(presence("dave@corp.example/desk", PTYPE_AVAILABLE), 0);  // not a contact
    EXPECT_EQ(presence("alice@corp.example/laptop", PTYPE_AWAY), 0);    // the own account
    PresenceManager::GetInstance()->SetMySubPrence(PTYPE_OFFLINE);
    // Carol is a contact coming online for the first time, exactly the case that toasted for Bob,
    // so the own offline state is the one reason for 0 here.
    EXPECT_EQ(presence("carol@corp.example/desk", PTYPE_AVAILABLE), 0);
    PresenceManager::GetInstance()->SetMySubPrence(PTYPE_AVAILABLE);
    // Bob's notice still shows: it shows his latest state rather than a second window.
    EXPECT_EQ(presence("bob@corp.example/desk", PTYPE_OFFLINE), 0);
    talvix::test::PumpPending();  // the text is written on the next turn
    ToasterBox* bob = DaxMainFrame::GetTopFrame()->GetPresenceNotices().NoticeOf("bob@corp.example");
    ASSERT_NE(bob, nullptr);
    // The notice names the bare JID, without Bob's resource.
    EXPECT_EQ(bob->GetText(), "bob@corp.example: Offline");
}

TEST_F(TopFrameWindows, WebApplicationsOpenByKindWithSaneSizes) {
    // Upper bound for the window height; one row asks for 100000 pixels.
    const wxSize display = wxGetDisplaySize();
    // The last three numbers are the windows expected to appear. The rows pin down that the kind
    // is matched with case ("Frame" opens nothing), that http and https addresses are opened while
    // javascript and file ones are not, and that an empty address opens nothing.
    const struct {
        const char* url;
        const char* type;
        int width, height;
        int frames, tips, modals;
    } cases[] = {
        {"http://127.0.0.1:9/app", "frame", 400, 300, 1, 0, 0},
        {"http://127.0.0.1:9/app", "Frame", 400, 300, 0, 0, 0},
        {"javascript:alert(1)", "frame", 400, 300, 0, 0, 0},
        {"file:///etc/passwd", "tip", 400, 300, 0, 0, 0},
        {"https://127.0.0.1:9/tip", "tip", 250, 150, 0, 1, 0},
        {"http://127.0.0.1:9/modal", "modal", 300, 200, 0, 0, 1},
        {"http://127.0.0.1:9/odd", "frame", -5, 100000, 1, 0, 0},
        {"", "frame", 400, 300, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<wxSize> modalSizes;
        // Answers a modal dialog by itself; without it ShowModal would wait for a user and the
        // test would hang. The number of recorded sizes doubles as the count of modal dialogs
        // shown.
        ModalAnswer modal([&](wxDialog* d) {
            modalSizes.push_back(d->GetSize());
            return wxID_CANCEL;
        });
        // Counts are taken anew in each row and compared as differences, because wxWidgets deletes
        // a top-level window some time after Destroy and tips from earlier rows may still be up.
        const size_t frames = Windows<HtmlFrame>().size();
        const int tips = HtmlTipBox::GetLiveCount();
        webAppPacket packet;
        packet.SetUrl(c.url);
        packet.SetType(c.type);
        packet.SetTitle("App");
        packet.width = c.width;
        packet.height = c.height;
        // The packet lives on the stack and the event only points to it; delivery has to be
        // synchronous for this to hold.
        JabberEvent event(jabEVT_JABBER_WEBAPP, 0, &packet);
        SendThroughCentre(event);
        const std::vector<HtmlFrame*> now = Windows<HtmlFrame>();
        EXPECT_EQ(static_cast<int>(now.size() - frames), c.frames) << c.url << " " << c.type;
        EXPECT_EQ(HtmlTipBox::GetLiveCount() - tips, c.tips) << c.url;
        EXPECT_EQ(static_cast<int>(modalSizes.size()), c.modals) << c.url;
        EXPECT_EQ(Windows<HtmlDialog>().size(), 0u);  // a modal application is deleted after it closed
        if (c.frames) {
            // Takes the last window in the list as the new one.
            const wxSize size = now.back()->GetSize();
            EXPECT_EQ(now.back()->GetTitle(), "App");
            EXPECT_GE(size.x, 80);
            EXPECT_LE(size.y, display.y);
            // A usable width is taken over exactly, such as 400. For the row with -5 there is no
            // exact value to expect, so just the lower bound of 80 applies.
            if (c.width > 0) {
                EXPECT_EQ(size.x, c.width);
            }
            now.back()->Destroy();
        }
    }
}

TEST_F(TopFrameWindows, IncomingCallsOpenTheTipOrThePageByState) {
    bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
    // The first three rows each block the call for one reason. Of the rest, a plain user gets the
    // small tip, while either role 2 or an enabled call centre leads to the page instead. Call
    // state 1 does not block an incoming call, state 4 does.
    const struct {
        int registered, callState;
        bool callCentre;
        int role;
        const char* number;
        int tips, pages;
    } cases[] = {
        {0, 0, false, 0, "8001", 0, 0},  // not registered
        {2, 4, false, 0, "8001", 0, 0},  // talking
        {2, 0, false, 0, "", 0, 0},      // no number
        {2, 0, false, 0, "8001", 1, 0},
        {2, 1, false, 2, "8002", 0, 1},
        {2, 0, true, 0, "8003", 0, 1},
    };
    for (const auto& c : cases) {
        phone->SetRegisterEvent(c.registered);
        phone->SetCallState(c.callState);
        SetEnableCallCenter(c.callCentre);
        SetMyUserRole(c.role);
        // Nothing closes the windows between rows, so they pile up and the checks use differences.
        const size_t tips = Windows<PhoneIncomingDlg>().size();
        const int pages = TopPhoneIncomingFrm::GetOpenCount();
        wxCommandEvent event(talEVT_PHONE_COMING, 0);
        event.SetString(c.number);
        Send(event);
        EXPECT_EQ(static_cast<int>(Windows<PhoneIncomingDlg>().size() - tips), c.tips) << c.number;
        EXPECT_EQ(TopPhoneIncomingFrm::GetOpenCount() - pages, c.pages) << c.number;
    }
    // The pages for "8002" and "8003" are both still open here; the last one belongs to the last
    // row.
    std::vector<TopPhoneIncomingFrm*> frames = Windows<TopPhoneIncomingFrm>();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back()->GetNumber(), "8003");
    // This is the call by which the HTML page asks its frame for the caller's number, so the
    // answer has to match GetNumber.
    EXPECT_EQ(frames.back()->JScriptProcess("GetIncomingNumber", {}), "8003");
    EXPECT_TRUE(frames.back()->GetUrl().EndsWith("/phoneCenter/phoneIncoming.html"));
    // The URL is a plain local path, so the file check also proves that the page is installed
    // where the frame looks for it.
    EXPECT_TRUE(wxFileExists(frames.back()->GetUrl()));
    // TearDown does not reset these two settings, so the test has to do it; otherwise later calls
    // would open the page rather than the tip.
    SetEnableCallCenter(false);
    SetMyUserRole(0);
}

TEST_F(TopFrameWindows, ConferenceNoticesDialShowOrReportByCreator) {
    bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
    phone->SetRegisterEvent(2);
    // Arguments are error code, creator and conference room. An empty code means success.
    const auto audio = [](const char* code, const char* creator, const char* room) {
        AudioData d;
        d.SetAudioCode(code);
        d.SetAudioCreater(creator);
        d.SetAudioRoomID(room);
        return d;
    };
    // A failed creation is reported to its creator and to nobody else. A successful one is dialled
    // by its creator (9001) and offered as a tip to the others (9002); without a room there is
    // nothing to dial. A recall is dialled although Bob is the creator, unless a call is already
    // under way (9003) or the notice carries an error code (9005). In the box column "*" accepts
    // any text that is not empty.
    const struct {
        wxEventType type;
        AudioData data;
        int callState;
        const char* box;     // expected message box text, "" none
        const char* dialled; // expected request, "" none
        int conferenceTips;
    } cases[] = {
        {cltEVT_AUDIOROOM_CREATED, audio("405", "alice@corp.example", ""), 0,
         "the room already have audio conference, request failed!", "", 0},
        {cltEVT_AUDIOROOM_CREATED, audio("405", "bob@corp.example", ""), 0, "", "", 0},
        {cltEVT_AUDIOROOM_CREATED, audio("500", "alice@corp.example", ""), 0,
         "haven't free conference id, request failed!", "", 0},
        {cltEVT_AUDIOROOM_CREATED, audio("E42", "alice@corp.example", ""), 0, "*", "", 0},
        {cltEVT_AUDIOROOM_CREATED, audio("", "alice@corp.example/pc", "9001"), 0, "", "dial 9001", 0},
        {cltEVT_AUDIOROOM_CREATED, audio("", "bob@corp.example", "9002"), 0, "", "", 1},
        {cltEVT_AUDIOROOM_CREATED, audio("", "alice@corp.example", ""), 0, "", "", 0},
        {cltEVT_AUDIOROOM_RECALL, audio("", "bob@corp.example", "9003"), 1, "", "", 0},
        {cltEVT_AUDIOROOM_RECALL, audio("", "bob@corp.example", "9004"), 0, "", "dial 9004", 0},
        {cltEVT_AUDIOROOM_RECALL, audio("607", "bob@corp.example", "9005"), 0, "", "", 0},
    };
    for (const auto& c : cases) {
        std::vector<wxString> boxes;
        // Records the text of message boxes and closes whatever dialog comes up. Rows that expect
        // no box would otherwise block instead of failing.
        ModalAnswer answer([&](wxDialog* d) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(d)) boxes.push_back(box->GetMessage());
            return wxID_OK;
        });
        phone->SetCallState(c.callState);
        phoneRequests.Clear();
        const size_t tips = Windows<AudioConferenceDlg>().size();
        // The event needs a pointer to non-const data and the table is const, so the row is
        // copied; the copy lives until Send has returned.
        AudioData data = c.data;
        wxCommandEvent event(c.type, 0);
        event.SetClientData(&data);
        Send(event);
        const wxString expected = c.box;
        if (expected.empty()) {
            EXPECT_TRUE(boxes.empty()) << c.data.GetAudioCode();
        } else {
            // Has to be an ASSERT: the next lines read boxes[0], which does not exist if no box
            // was shown.
            ASSERT_EQ(boxes.size(), 1u) << c.data.GetAudioCode();
            if (expected != "*") {
                EXPECT_EQ(boxes[0], expected);
            } else {
                EXPECT_FALSE(boxes[0].empty());
            }
        }
        const wxString dialled = c.dialled;
        EXPECT_EQ(phoneRequests.Last(), dialled) << c.data.GetAudioRoomID();
        EXPECT_EQ(static_cast<int>(Windows<AudioConferenceDlg>().size() - tips), c.conferenceTips);
        phone->SetCallState(0);
    }

    // An invitation tips only its members; its error only the creator of an open room.
    AudioData invite = audio("", "bob@corp.example", "9006");
    // The first invitation names just Carol, so the user must see nothing.
    invite.AddAudioUser("carol@corp.example");
    wxCommandEvent notForMe(cltEVT_AUDIOROOM_INVITE, 0);
    notForMe.SetClientData(&invite);
    const size_t tips = Windows<AudioConferenceDlg>().size();
    Send(notForMe);
    EXPECT_EQ(Windows<AudioConferenceDlg>().size(), tips);
    // The event points to `invite` itself, so adding a user here changes what the second Send
    // delivers without building a new event. The capitals check that members are compared without
    // regard to case.
    invite.AddAudioUser("ALICE@corp.example");
    Send(notForMe);
    EXPECT_EQ(Windows<AudioConferenceDlg>().size(), tips + 1);

    // An audio state reaches the window of its group chat at once.
    DaxChatRoom* room = MessageManager::GetInstance()->CreateMultiUserChatRoom("team");
    ASSERT_NE(room, nullptr);
    // Compares pointers: the room must receive the very object that was sent, and before Send
    // returns, because `state` is a local that nobody else keeps alive.
    void* received = nullptr;
    room->Bind(cltEVT_REFRESH_AUDIOSTATE, [&](wxCommandEvent& e) { received = e.GetClientData(); });
    AudioStateData state;
    wxCommandEvent stateEvent(cltEVT_AUDIOSTATE_COME, 0);
    // The event's string names the group chat that the state belongs to.
    stateEvent.SetString("team");
    stateEvent.SetClientData(&state);
    Send(stateEvent);
    EXPECT_EQ(received, &state);
}

TEST_F(TopFrameWindows, RequestTipsAcceptAndJoinByTheirButtons) {
    // A voice-call request: "Accept" dials the peer's VoIP number and closes the tip.
    wxCommandEvent request(talEVT_P2PAUDIO_REQUEST, 0);
    request.SetString("bob@corp.example");
    Send(request);
    std::vector<PhoneRequestDlg*> calls = Windows<PhoneRequestDlg>();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->GetPeer(), "bob@corp.example");
    // Nobody knows bob's VoIP number here: nothing is dialled.
    ASSERT_TRUE(ClickButton(calls[0], _("Accept")));
    EXPECT_TRUE(phoneRequests.Empty());
    // The tip closes even though nothing could be dialled.
    EXPECT_TRUE(Windows<PhoneRequestDlg>().empty());

    // A conference someone else opened: "Join" dials its room and closes the tip.
    AudioData created;
    created.SetAudioCreater("bob@corp.example");
    created.SetAudioRoomID("9010");
    wxCommandEvent notice(cltEVT_AUDIOROOM_CREATED, 0);
    notice.SetClientData(&created);
    Send(notice);
    std::vector<AudioConferenceDlg*> tips = Windows<AudioConferenceDlg>();
    ASSERT_EQ(tips.size(), 1u);
    // Showing the tip must not dial by itself; the request may appear after the click and not
    // before.
    EXPECT_TRUE(phoneRequests.Empty());
    ASSERT_TRUE(ClickButton(tips[0], _("Join")));
    EXPECT_EQ(phoneRequests.All(), std::vector<wxString>{"dial 9010"});
    EXPECT_TRUE(Windows<AudioConferenceDlg>().empty());
}

TEST_F(TopFrameWindows, VideoChoicesOpenTheCallWindowForTheirTransport) {
    // 601 places the call (peer to peer only with the codecs and without a
    // registered soft phone); 602 and 603 wait for the peer's call.
    const struct {
        int type;
        bool p2pOpen;
        int registered;
        const char* request;  // "" nothing placed
        bool window;
        bool awaiting;
    } cases[] = {
        {601, true, 0, "video 8003 192.0.2.7", true, false},
        {601, true, 2, "video 8003", true, false},
        {601, false, 0, "video 8003", true, false},
        {602, false, 0, "", true, true},
        {603, true, 2, "", true, true},
        {604, true, 0, "", false, false},
    };
    bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
    for (const auto& c : cases) {
        SetP2PVideoOpen(c.p2pOpen);
        phone->SetRegisterEvent(c.registered);
        // Needed in each row, since the hang-up at the end of the previous one left "p2p-hangup"
        // in the list.
        phoneRequests.Clear();
        VideoIQ video;
        video.SetRootFrom("bob@corp.example/desk");
        video.SetVideoType(c.type);
        video.SetVoipNumber("8003");
        video.SetAddress("192.0.2.7:5000");
        wxCommandEvent event(talEVT_VIDEO_SELECT_COME, 0);
        event.SetClientData(&video);
        Send(event);
        const std::string request = c.request;
        if (request.empty())
            EXPECT_TRUE(phoneRequests.Empty()) << c.type << ": " << phoneRequests.All().front();
        else
            EXPECT_EQ(phoneRequests.All(), std::vector<wxString>{request}) << c.type;
        // Types 602 and 603 must mark the phone centre as waiting, so that the peer's call can be
        // matched to this window; 601 places the call itself and must not.
        EXPECT_EQ(phone->IsAwaitingVideoCall(), c.awaiting) << c.type;
        VideoCallFrame* frame = VideoCallFrame::Current();
        ASSERT_EQ(frame != nullptr, c.window) << c.type;
        if (!frame) continue;
        EXPECT_EQ(frame->GetPeer(), "bob@corp.example");
        // Local and remote picture need native windows of their own: a zero id would mean no
        // window yet, and equal ids would draw both pictures in one place.
        EXPECT_NE(frame->GetLocalWindowId(), 0);
        EXPECT_NE(frame->GetRemoteWindowId(), frame->GetLocalWindowId());
        // "Hang up" ends the call and the window.
        ASSERT_TRUE(ClickButton(frame, _("Hang up")));
        // Hanging up also has to end the waiting state and release the current window, or the next
        // row would start with the old window still in place.
        EXPECT_EQ(phoneRequests.Last(), "p2p-hangup");
        EXPECT_FALSE(phone->IsAwaitingVideoCall());
        EXPECT_EQ(VideoCallFrame::Current(), nullptr);
    }
    // A refused call (no number) leaves no window behind.
    phoneRequests.Clear();
    VideoManager::SendAudioSoft("bob@corp.example", "");
    EXPECT_EQ(VideoCallFrame::Current(), nullptr);
    // This setting is not reset by TearDown.
    SetP2PVideoOpen(false);
    phone->SetRegisterEvent(0);
}

// Needs no top frame, hence a plain TEST. A port is cut off an address or host name, as in
// "peer.example:6000", but an IPv6 address such as "2001:db8::1" holds several colons and has to
// come back whole.
TEST(VideoAddress, HostOfAPeerAddress) {
    const struct {
        const char* address;
        const char* host;
    } cases[] = {{"192.0.2.7:5000", "192.0.2.7"}, {"192.0.2.7", "192.0.2.7"}, {"", ""},
                 {"peer.example:6000", "peer.example"}, {"2001:db8::1", "2001:db8::1"}};
    for (const auto& c : cases) EXPECT_EQ(VideoManager::HostOf(c.address), c.host) << c.address;
}

TEST_F(TopFrameWindows, HistoryRequestsOpenTheHistoryWindow) {
    MessageRecord r;
    r.peer = "bob@corp.example";
    r.sender = "bob@corp.example";
    r.senderName = "Bob";
    r.time = "2026-01-02 03:04:05";
    r.body = "lunch at noon?";
    // Stored before the window opens, so that the window has something to show on its first load.
    DaxRecordManager::GetInstance()->AddRecord(r);

    // Disabled history: the apology, no window.
    DaxRecordManager::GetInstance()->SetEnableHistory(false);
    {
        // The inner block ends the modal answer before the history is enabled again, so a dialog
        // later in the test would not be swallowed by it.
        std::vector<wxString> boxes;
        ModalAnswer answer([&](wxDialog* d) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(d)) boxes.push_back(box->GetMessage());
            return wxID_OK;
        });
        HistoryViewRequest request{0, "bob@corp.example"};
        wxCommandEvent event(talEVT_SHOW_SELECTED_HISTROYMSG, 0);
        event.SetClientData(&request);
        SendThroughCentre(event);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "I'm sorry for that you cann't use this module!");
        EXPECT_EQ(MsgManager::GetInstance()->GetFrame(), nullptr);
    }
    DaxRecordManager::GetInstance()->SetEnableHistory(true);

    // Stays registered until the end of the test, as the later requests may ask for the options
    // again.
    FixedInterceptor none("GetHistoryViewOptions", 0);
    HistoryViewRequest request{0, "bob@corp.example"};
    wxCommandEvent event(talEVT_SHOW_SELECTED_HISTROYMSG, 0);
    event.SetClientData(&request);
    SendThroughCentre(event);
    MsgMgrFrame* window = MsgManager::GetInstance()->GetFrame();
    ASSERT_NE(window, nullptr);
    // The interceptor answers 0, yet the mask is 127, that is all seven low bits: an answer of 0
    // restricts nothing.
    EXPECT_EQ(window->GetOptionMask(), 127);
    // The resource of the login JID has been dropped.
    EXPECT_EQ(window->GetOwnJid(), "alice@corp.example");
    EXPECT_EQ(window->GetPanel(), MsgMgrFrame::PANEL_CHATS);
    EXPECT_EQ(window->GetConversations(), wxArrayString(1, &r.peer));
    EXPECT_NE(window->GetShownText().Find("lunch at noon?"), wxNOT_FOUND);

    // A history page from the server, as the plug-in reads it, refreshes the open window.
    MessageRecord later = r;
    // Same conversation, later time: the new line has to join Bob's existing entry.
    later.time = "2026-01-02 03:09:00";
    later.body = "or dinner?";
    DaxRecordManager::GetInstance()->AddRecord(later);
    Packet_Iq page(
        "<iq type='result' id='h1' from='admin@corp.example'><x xmlns='jabber:iq:messageToword'>"
        "<meeting action='getfile'><chattype>chat</chattype><sender>bob@corp.example</sender></meeting></x></iq>");
    // The provider is called directly and the check follows without pumping events, so the refresh
    // has to happen inside ParseIQ.
    IQMucSessionProvider().ParseIQ(&page);
    EXPECT_NE(window->GetShownText().Find("or dinner?"), wxNOT_FOUND);

    // Kind 1 opens the room panel.
    HistoryViewRequest rooms{1, ""};
    // The event is reused and merely pointed at another request. The first field picks the panel:
    // 0 chats, 1 rooms, 2 search.
    event.SetClientData(&rooms);
    SendThroughCentre(event);
    // Asks the manager for the frame again instead of using `window`, so the check holds whether
    // or not the request reused the old frame.
    ASSERT_NE(MsgManager::GetInstance()->GetFrame(), nullptr);
    EXPECT_EQ(MsgManager::GetInstance()->GetFrame()->GetPanel(), MsgMgrFrame::PANEL_GROUPS);

    // For kind 2 the second field is the text to search for, not a JID.
    HistoryViewRequest search{2, "noon"};
    event.SetClientData(&search);
    SendThroughCentre(event);
    EXPECT_EQ(MsgManager::GetInstance()->GetFrame()->GetPanel(), MsgMgrFrame::PANEL_SEARCH);
    EXPECT_NE(MsgManager::GetInstance()->GetFrame()->GetShownText().Find("lunch at noon?"), wxNOT_FOUND);
}

// As a new user opens it (the main menu: no conversation named), the history
// window lists every conversation, the rooms' too, and follows the records
// while it is open: a conversation with new records comes first, the one
// shown grows by its new lines, and the group-chat panel takes only rooms.
TEST_F(TopFrameWindows, HistoryWindowListsRoomsAndFollowsWhatIsStoredWhileOpen) {
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    // A room's record has the room as peer and a person as sender; in a chat both are the other
    // side. All records get the same time, so the order expected below can come only from the
    // order in which they were stored. AddRecord's result is compared with 0 to detect a failed
    // store.
    const auto record = [&](const wxString& peer, int kind, const wxString& body) {
        MessageRecord r;
        r.peer = peer;
        r.sender = kind == RECORD_GROUPCHAT ? wxString("dan") : peer;
        r.time = "2026-01-02 03:04:05";
        r.body = body;
        r.kind = kind;
        return records->AddRecord(r);
    };
    const wxString room = "plans@conference.corp.example", bob = "bob@corp.example", carol = "carol@corp.example";
    ASSERT_NE(record(room, RECORD_GROUPCHAT, "the roadmap first"), 0);
    ASSERT_NE(record(bob, RECORD_CHAT, "lunch at noon?"), 0);

    HistoryViewRequest request{0, ""};
    wxCommandEvent event(talEVT_SHOW_SELECTED_HISTROYMSG, 0);
    event.SetClientData(&request);
    SendThroughCentre(event);
    MsgMgrFrame* window = MsgManager::GetInstance()->GetFrame();
    ASSERT_NE(window, nullptr);
    // Reads the list afresh on each call, as the waits below need the current state and not a copy
    // taken at the start.
    const auto listed = [&] { return window->GetConversations(); };
    EXPECT_NE(listed().Index(room), wxNOT_FOUND) << "the room's conversation is listed";
    EXPECT_NE(listed().Index(bob), wxNOT_FOUND);
    ASSERT_TRUE(window->SelectConversation(room));
    EXPECT_NE(window->GetShownText().Find("the roadmap first"), wxNOT_FOUND);

    // Stored while open, nothing asked again: a line of the room shown, and a new conversation.
    record(room, RECORD_GROUPCHAT, "then the budget");
    record(carol, RECORD_CHAT, "are you there?");
    // The window picks up new records in its own time, so the event loop has to run until the text
    // appears or the time limit is reached.
    EXPECT_TRUE(PumpUntil([&] { return window->GetShownText().Find("then the budget") != wxNOT_FOUND; }, kSlowWaitMs))
        << window->GetShownText();
    // The check for an empty list comes first, because the list may be momentarily empty while it
    // is being rebuilt and the index would then be out of range.
    EXPECT_TRUE(PumpUntil([&] { return !listed().empty() && listed()[0] == carol; }, kSlowWaitMs));
    // The order is now Carol at 0, the room at 1 and Bob at 2: the room's second line moved it
    // ahead of Bob, and Carol was stored after that.
    EXPECT_EQ(listed().Index(room), 1) << "the room, then carol's: the newest first";
    // The two lines of the selected room; Carol's message must not slip into the view although it
    // was stored while the room was shown.
    EXPECT_EQ(window->GetLinesView()->GetItemCount(), 2);

    // The group-chat panel takes what a room stores, and nothing of a person's.
    window->ShowPanel(MsgMgrFrame::PANEL_GROUPS, wxEmptyString);
    EXPECT_EQ(listed(), wxArrayString(1, &room));
    // Bob's record is stored before the new room's, so once the room has appeared in the list,
    // Bob's had its chance to appear wrongly as well.
    record(bob, RECORD_CHAT, "still there?");
    record("ops@conference.corp.example", RECORD_GROUPCHAT, "deploy at five");
    EXPECT_TRUE(PumpUntil([&] { return listed().size() == 2; }, kSlowWaitMs));
    EXPECT_EQ(listed()[0], "ops@conference.corp.example");
    EXPECT_EQ(listed().Index(bob), wxNOT_FOUND);
    window->Destroy();
}

TEST_F(TopFrameWindows, LecturesOpenTheirChatAndFaxResultsToastOnce) {
    // The server's reply to joining a lecture, as the plug-in's provider reads it.
    Packet_Iq joined(
        "<iq type=\"result\" id=\"l1\"><x xmlns=\"jabber:iq:lecture\" action=\"add\"><figure>audience</figure>"
        "<sessionId>lecture-7</sessionId><title>Results</title><user name=\"Bob\" jid=\"bob@corp.example/desk\"/>"
        "<forbid>false</forbid></x></iq>");
    // Parsing alone has to open the chat; no event is sent by the test.
    IQLectureProvider lectures;
    lectures.ParseIQ(&joined);
    DaxChatRoom* room = MessageManager::GetInstance()->FindChatRoom("lecture-7");
    ASSERT_NE(room, nullptr);
    // Unlike a room created by an incoming chat message, which stays hidden, a joined lecture is
    // shown at once.
    EXPECT_TRUE(room->IsShown());
    EXPECT_TRUE(room->IsMultiUser());

    // Fax results as the server pushes them, read by the fax plug-in's provider.
    auto pushResult = [](const wxString& users) {
        // Goes through the manager instead of a provider object, so it also covers that a provider
        // is registered for this namespace.
        IQProviderManager::GetInstance()->Route(
            "<iq type='set' id='fax-p' from='corp.example'><x xmlns='jabber:iq:netfaxaction' action='result'>"
            "<sessionId>fax-1</sessionId><filename>report.pdf</filename>" + users + "</x></iq>",
            chatkernel::SessionIdentity{"alice@corp.example/DAXJABBER", "corp.example", {}});
    };
    const int before = ToasterBox::GetLiveCount();
    pushResult("");  // no recipients: nothing
    EXPECT_EQ(ToasterBox::GetLiveCount(), before);
    const wxString bob = "<user><nick>Bob</nick><number>5550100</number><code>0</code></user>";
    pushResult(bob);
    pushResult(bob);
    // Both pushes carry the session id "fax-1", so the repeated result must not raise a second
    // toast. The tray flash is keyed by the same id.
    EXPECT_EQ(ToasterBox::GetLiveCount(), before + 1);
    EXPECT_TRUE(DaxTaskBarManager::GetInstance()->IsFlashing("fax-1"));
}

TEST_F(TopFrameWindows, ParsedUsersAreStoredAndPassedOnThenFreed) {
    UserComeProbe probe;
    // An empty collection is stored (nothing) and passed on to nobody.
    auto* empty = new DaxDataCollect;
    wxXml2Document doc;
    ASSERT_TRUE(doc.LoadFromString("<query xmlns='jabber:iq:talvix:userinfo'/>"));
    // The event carries two payloads: the DepartUser given here, with the parsed document, and the
    // collection set as client data. Both belong to the handler once the event is sent.
    JabberEvent none(jabEVT_JABBER_PARSE_COMPLETED, 0, new DepartUser(doc, doc.GetRoot()));
    none.SetClientData(empty);
    EXPECT_TRUE(Send(none));
    EXPECT_TRUE(probe.seen.empty());

    wxXml2Document doc2;
    ASSERT_TRUE(doc2.LoadFromString("<query xmlns='jabber:iq:talvix:userinfo'>"
                                    "<user jid='bob@corp.example' name='Bob'/></query>"));
    auto* users = new DaxDataCollect;
    // The first child of the query is the <user> element; its name attribute is what the stored
    // nick is compared with below.
    users->Add(ReadOrgUser(doc2.GetRoot().GetFirstChildElement()));
    JabberEvent parsed(jabEVT_JABBER_PARSE_COMPLETED, 0, new DepartUser(doc2, doc2.GetRoot()));
    parsed.SetClientData(users);
    // String and extra long have no meaning to this test beyond being passed on unchanged, which
    // the probe's text shows.
    parsed.SetString("bob@corp.example");
    parsed.SetExtraLong(7);
    EXPECT_TRUE(Send(parsed));
    ASSERT_EQ(probe.seen.size(), 1u);
    EXPECT_EQ(probe.seen[0], "bob@corp.example|1|7");
    // Checked after Send, when the payload is already the handler's to free, so the name has to
    // come from the store.
    EXPECT_EQ(GetUserSimpleInfo("bob@corp.example").GetNick(), "Bob");
    // The payloads are the handler's; ASan reports them if they leak.
}
