// The main window and main panel after sign-in, with events built by hand:
// conversations left unread, the counters, the offline toaster, removed room
// members, hiding and showing, page links and the to-do page.
#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/timer.h>

#include "ChatWindowConfig.h"
#include "DAXCframe.h"
#include "DaxChatRoom.h"
#include "DaxCooperationFrm.h"
#include "DaxFrmMain.h"
#include "DaxMainWorkPanel.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxLockCenter.h"
#include "DaxLockDialog.h"
#include "DaxDataCollect.h"
#include "DaxRecentConnectController.h"
#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "DaxUserSimpleInfo.h"
#include "JabberEvent.h"
#include "JabberEventTypes.h"
#include "MainPanelEvents.h"
#include "ChatHelpers.h"
#include "MessageConfig.h"
#include "MessageManager.h"
#include "MsgRecvFrame.h"
#include "MsgUnreadManager.h"
#include "OfflineMsgFrm.h"
#include "bmPhoneControlCenter.h"
#include "OrgEventTypes.h"
#include "PanelEventTypes.h"
#include "PellamToasterBox.h"
#include "RoomNoticePackets.h"
#include "MulticastManager.h"
#include "FileOffers.h"
#include "FileTransferManager.h"
#include "PbxDirectory.h"
#include "PbxUser.h"
#include "RoomDepartures.h"
#include "RoomManager.h"
#include "SystemConfigManage.h"
#include "SkinButton.h"
#include "SysMsgRecDlg.h"
#include "TopFrameEventTypes.h"
#include "WebInfoIEFrame.h"
#include "QGroupManager.h"
#include "ContactRequests.h"
#include "wxFriendDialog.h"
#include "wxTaskEvent.h"
#include "event_pump.h"
#include "phone_requests.h"
#include "topframe_fixture.h"
#include "wxIEPanel.h"
#include "wait_limits.h"

using talvix::test::PumpUntil;

namespace {
MessageRecord Unread(const wxString& peer, const wxString& sender, int kind, const wxString& body = "hello") {
    MessageRecord r;
    r.peer = peer;
    r.sender = sender;
    r.senderName = sender;
    r.time = "2026-12-14 09:00:00";
    r.body = body;
    r.unread = true;
    r.kind = kind;
    return r;
}

/// The key of the open notice window of kind T that shows the record `id`; empty when none does.
template <class T>
wxString KeyOfRecord(int64_t id) {
    for (T* frame : T::All())
        if (frame->GetRecordId() == id) return frame->GetKey();
    return wxString();
}

template <class T>
size_t Live() {
    size_t n = 0;
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<T*>(w) && !w->IsBeingDeleted() && !wxPendingDelete.Member(w)) ++n;
    return n;
}
}  // namespace

class NoticesWindows : public talvix::test::TopFrameFixture {
protected:
    void SetUp() override {
        TopFrameFixture::SetUp();
        DaxJabberJob::GetInstance()->SetMyJid("alice@corp.example/DAXJABBER");
        DaxRecordManager* records = DaxRecordManager::GetInstance();
        records->SetRecordPath(wxString::FromUTF8(m_home) + "/users/alice");
        ASSERT_TRUE(records->ReSetRecordConn());
        MessageManager::GetInstance()->SetSender([](const wxString&, bool, const wxString&) { return true; });
        MessageManager::GetInstance()->SetStanzaSender([](const wxString&) { return true; });
        Start();
        ASSERT_NE(MainWindow(), nullptr);
        ASSERT_NE(Panel(), nullptr);
    }
    void TearDown() override {
        MessageManager::GetInstance()->DeleteAllPages();
        MessageManager::GetInstance()->SetSender(nullptr);
        MessageManager::GetInstance()->SetStanzaSender(nullptr);
        DaxTaskBarManager::GetInstance()->StopFlashTask();
        DaxRecordManager::Release();
        TopFrameFixture::TearDown();
        MsgUnreadManager::Release();  // its counts belong to this test's user
    }
    DaxFrmMain* Panel() const { return MainWindow()->GetFrmMain(); }
    wxString Counter(int id) const {
        SkinButton* button = Panel()->GetRenderer().GetSkinButton(id);
        return button ? button->GetText() : wxString("(no button)");
    }
    bool ToPanel(wxEvent& event) { return Panel()->GetEventHandler()->ProcessEvent(event); }
    /// Runs the four searches and waits until all four answered.
    void LoadUnread() {
        int answered = 0;
        DaxRecordManager* records = DaxRecordManager::GetInstance();
        for (int kind : {RECORD_CHAT, RECORD_GROUPCHAT, RECORD_BROADCAST, RECORD_NOTICE})
            records->SearchDistinctUnreadAsync(MainWindow(), kind, [&](std::vector<MessageRecord>) { ++answered; });
        MainWindow()->LoadUnReadMessage();
        // Each search answers from a thread of its own, in no set order: the
        // window's own answers may still be on their way when ours are in.
        // Tests wait for what the window's answers make (or check that nothing came).
        ASSERT_TRUE(PumpUntil([&] { return answered == 4; }, talvix::test::kSlowWaitMs));
        wxYield();
    }
};

TEST_F(NoticesWindows, NoUnreadMessagesCreateNothing) {
    DaxRecordManager::GetInstance()->AddRecord([] {
        MessageRecord read = Unread("bob@corp.example", "bob@corp.example", RECORD_CHAT);
        read.unread = false;
        return read;
    }());
    const size_t rooms = MessageManager::GetInstance()->GetRoomCount();
    LoadUnread();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(MessageManager::GetInstance()->GetRoomCount(), rooms);
    EXPECT_EQ(DaxTaskBarManager::GetInstance()->GetFlashTaskCount(), 0u);
}

TEST_F(NoticesWindows, SeededStoreGivesEachFlashKindOnce) {
    const wxString room = GetConferenceJid("team");
    const wxString group = "group_42@" + GetConferenceDomain();
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    for (const MessageRecord& r : {Unread("bob@corp.example", "bob@corp.example", RECORD_CHAT),
                                   Unread("bob@corp.example", "bob@corp.example", RECORD_CHAT, "second"),
                                   Unread(room, "carol", RECORD_GROUPCHAT), Unread(group, "dave", RECORD_GROUPCHAT)})
        records->AddRecord(r);
    const int64_t news = records->AddRecord(Unread("news@corp.example", "news@corp.example", RECORD_BROADCAST));
    const int64_t ops = records->AddRecord(Unread("ops@corp.example", "ops@corp.example", RECORD_NOTICE));
    LoadUnread();
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    // The window's answers handled: five flashes, a window for each notice.
    ASSERT_TRUE(PumpUntil([&] { return tray->GetFlashTaskCount() >= 5 && !KeyOfRecord<SysMsgRecDlg>(ops).empty(); },
                          talvix::test::kSlowWaitMs))
        << tray->GetFlashTaskCount();
    const wxString newsKey = KeyOfRecord<MsgRecvFrame>(news);
    const wxString opsKey = KeyOfRecord<SysMsgRecDlg>(ops);
    // The user record's gender field picks the kind; bob's (none) reads 0.
    EXPECT_EQ(tray->GetFlashKind("bob@corp.example"), TASK_FLASH_BOY);
    EXPECT_EQ(tray->GetFlashKind(room), TASK_FLASH_MULTICHAT);
    EXPECT_EQ(tray->GetFlashKind(group), TASK_FLASH_MULTICHAT);
    EXPECT_EQ(tray->GetFlashKind(newsKey), TASK_FLASH_BROADCAST);
    EXPECT_EQ(tray->GetFlashKind(opsKey), TASK_FLASH_SYSTEM);
    EXPECT_EQ(tray->GetFlashTaskCount(), 5u);
    ASSERT_NE(MessageManager::GetInstance()->FindSingleRoom("bob@corp.example"), nullptr);
    EXPECT_FALSE(MessageManager::GetInstance()->FindSingleRoom("bob@corp.example")->IsShown());

    // A second run finds every window and makes none; the notices still
    // waiting in theirs flash again, so that the tray reaches them.
    tray->StopFlashTask();
    const size_t rooms = MessageManager::GetInstance()->GetRoomCount();
    LoadUnread();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(MessageManager::GetInstance()->GetRoomCount(), rooms);
    EXPECT_EQ(Live<MsgRecvFrame>() + Live<SysMsgRecDlg>(), 2u);
    EXPECT_EQ(tray->GetFlashTaskCount(), 2u);
    EXPECT_EQ(tray->GetFlashKind(newsKey), TASK_FLASH_BROADCAST);
    EXPECT_EQ(tray->GetFlashKind(opsKey), TASK_FLASH_SYSTEM);
}

TEST_F(NoticesWindows, OpenWindowsAndGroupFrameTypeTwoFlashNothing) {
    SetChatFrameType(2, 2);
    const wxString group = "group_7@" + GetConferenceDomain();
    DaxRecordManager::GetInstance()->AddRecord(Unread(group, "dave", RECORD_GROUPCHAT));
    DaxRecordManager::GetInstance()->AddRecord(Unread("bob@corp.example", "bob@corp.example", RECORD_CHAT));
    MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@corp.example");
    LoadUnread();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(MessageManager::GetInstance()->FindChatRoom(group), nullptr);
    EXPECT_EQ(DaxTaskBarManager::GetInstance()->GetFlashTaskCount(), 0u);
    SetChatFrameType(2, 0);
}

TEST_F(NoticesWindows, CountersShowTheirCounts) {
    const struct {
        wxEventType type;
        int count;
        long extra;
        int button;
        const char* shown;
    } cases[] = {
        {talEVT_RESET_UNREAD_MSG, -2, 0, 1251, "[-2]"},  {talEVT_RESET_UNREAD_MSG, 4, 0, 1251, "[4]"},
        {jabEVT_JABBER_DEPART_COME, 9, 1, 1251, "[4]"},  {jabEVT_JABBER_DEPART_COME, 9, 0, 1251, "[0]"},
        {talEVT_RESET_OFFLINE_MSG, -2, 0, 1252, "[0]"},  {talEVT_RESET_OFFLINE_MSG, 5, 0, 1252, "[5]"},
        {jabEVT_JABBER_OFFLINE_NUM, 0, 0, 1252, "[5]"},  {talEVT_RESET_UNREAD_EMAIL, -1, 0, 1253, "[0]"},
        {jabEVT_JABBER_UNREADEMAIL_NUM, 7, 0, 1253, "[7]"},
    };
    for (const auto& c : cases) {
        JabberEvent event(c.type, 0);
        event.SetInt(c.count);
        event.SetExtraLong(c.extra);
        ToPanel(event);
        EXPECT_EQ(Counter(c.button), c.shown) << "count " << c.count << " extra " << c.extra;
    }
    // A count of 0 starts no flash and no toaster.
    EXPECT_FALSE(DaxTaskBarManager::GetInstance()->IsFlashing("system"));
    EXPECT_EQ(Live<PellamToasterBox>(), 0u);
}

// The server's count of the messages it kept goes to the counter only: the
// messages were announced as they arrived, and a second notice of the same
// burst (with nothing of its own to say) would be news of nothing.
TEST_F(NoticesWindows, OfflineCountShowsOnTheCounterAndAnnouncesNothingMore) {
    JabberEvent event(jabEVT_JABBER_OFFLINE_NUM, 0);
    event.SetInt(3);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    EXPECT_EQ(Counter(1252), "[3]");
    EXPECT_FALSE(DaxTaskBarManager::GetInstance()->IsFlashing("system"));
    EXPECT_EQ(Live<PellamToasterBox>(), 0u);
}

TEST_F(NoticesWindows, KickFromTheRoomServiceDeletesThatUsersRecordsOnly) {
    const wxString room = GetConferenceJid("team");
    MessageManager::GetInstance()->CreateMultiUserChatRoom(room);
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    // Lines are known by the address the room gave for their writer, not by the nick.
    MessageRecord fromBob = Unread(room, "bob", RECORD_GROUPCHAT, "from bob");
    fromBob.senderJid = "bob@corp.example";
    records->AddRecord(fromBob);
    records->AddRecord(Unread(room, "carol", RECORD_GROUPCHAT, "from carol"));
    // Written under the nick bob by someone the room did not name.
    records->AddRecord(Unread(room, "bob", RECORD_GROUPCHAT, "another under bob's nick"));
    records->AddRecord(Unread("bob@corp.example", "bob@corp.example", RECORD_CHAT, "private"));
    const auto kick = [&](const wxString& roomId, const wxString& from) {
        wxCommandEvent event(cltEVT_MUCROOM_USERKICK, 0);
        wxArrayString users;
        users.Add("bob@corp.example/desk");
        MucRoomUserQuit quit(roomId, users, from);
        event.SetClientObject(&quit);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
        event.SetClientObject(nullptr);
    };
    kick(room, "mallory@corp.example/x");  // not the room service
    kick("", room);                         // no room
    kick(GetConferenceJid("other"), GetConferenceJid("other"));  // a room alice is not in
    EXPECT_EQ(records->LoadRecords(room, 10).size(), 3u);
    kick(room, room + "/bob");
    const std::vector<MessageRecord> left = records->LoadRecords(room, 10);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].body, "from carol");
    EXPECT_EQ(left[1].body, "another under bob's nick");
    EXPECT_EQ(records->LoadRecords("bob@corp.example", 10).size(), 1u);
}

TEST_F(NoticesWindows, HideShowHistoryLinksAndToDoPage) {
    DAXCframe* main = MainWindow();
    main->Show();
    wxCommandEvent hide(talEVT_HIDE_FRAME, 0);
    ToPanel(hide);
    EXPECT_FALSE(main->IsShown());
    // (An iconised main window is left alone: that needs a window manager,
    // see the call-centre tests under openbox.)
    wxCommandEvent show(talEVT_SHOW_FRAME, 0);
    ToPanel(show);
    EXPECT_TRUE(main->IsShown());

    // Page links: web addresses and installed pages reach the cooperation frame.
    const size_t opened = DaxCooperationFrm::GetInstance()->GetOpenedLinks().size();
    for (const char* link : {"https://intranet.example/a", "javascript:alert(1)", "file:///etc/passwd"}) {
        wxCommandEvent event(wxEVT_COMMAND_HTML_URL, 0);
        event.SetString(link);
        ToPanel(event);
    }
    ASSERT_EQ(DaxCooperationFrm::GetInstance()->GetOpenedLinks().size(), opened + 1);
    EXPECT_EQ(DaxCooperationFrm::GetInstance()->GetOpenedLinks().back(), "https://intranet.example/a");

    wxTimerEvent timer;
    timer.SetId(DaxFrmMain::ID_TODAYINFO_TIMER);
    timer.SetEventType(wxEVT_TIMER);
    ToPanel(timer);
    WebInfoIEFrame* todo = WebInfoIEFrame::GetInstance();
    EXPECT_TRUE(todo->IsShown());
    EXPECT_EQ(todo->GetTitle(), "Message to do");
    todo->Destroy();
}

TEST_F(NoticesWindows, RoomDeparturesLeaveTheRecentListOnlyForOwnRoomsThatListMe) {
    DaxRecentConnectController* recent = DaxRecentConnectController::Get();
    recent->Release();
    const wxString conference = GetConferenceJid("team");
    for (const wxString& id : {wxString("mucroom_1"), wxString("mucroom_2"), wxString("mucroom_3"),
                               wxString("mucroom_4"), conference})
        recent->AddRecent(id);
    struct Case {
        wxEventType type;
        wxString room;
        wxString user;  // empty: a dismissal
        bool removed;
    };
    const Case cases[] = {
        {cltEVT_MUCROOM_USERDISMISS, conference, "", false},  // not one of the own rooms
        {cltEVT_MUCROOM_USERDISMISS, "mucroom_1", "", true},
        {cltEVT_MUCROOM_USERQUIT, "mucroom_2", "bob@corp.example", false},
        {cltEVT_MUCROOM_USERQUIT, "mucroom_2", "alice@corp.example", true},
        {cltEVT_MUCROOM_USERKICK, "mucroom_3", "Alice@corp.example", false},  // exact match only
        {cltEVT_MUCROOM_USERKICK, "mucroom_4", "alice@corp.example", true},
    };
    for (const Case& c : cases) {
        wxCommandEvent event(c.type, 0);
        MucRoomUserDismiss dismiss(c.room);
        wxArrayString users;
        users.Add(c.user);
        MucRoomUserQuit quit(c.room, users, wxEmptyString);
        if (c.user.empty())
            event.SetClientObject(&dismiss);
        else
            event.SetClientObject(&quit);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
        event.SetClientObject(nullptr);
        EXPECT_EQ(recent->GetRecent().Index(c.room) == wxNOT_FOUND, c.removed) << c.room << " " << c.user;
    }
    EXPECT_NE(recent->GetRecent().Index("mucroom_3"), wxNOT_FOUND);
    EXPECT_NE(recent->GetRecent().Index(conference), wxNOT_FOUND);
    recent->Release();
}

TEST_F(NoticesWindows, OnlyTheOwnSingleRecordStartsTheSoftPhone) {
    const auto userCome = [](const char* users) {
        wxXml2Document doc;
        ASSERT_TRUE(doc.LoadFromString(wxString("<query>") + users + "</query>"));
        DepartUser stanza(doc, doc.GetRoot());
        JabberEvent event(jabEVT_JABBER_USER_COME, 0, &stanza);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    };
    // With its start switch on the phone takes the own VoIP number as its account when started.
    bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
    const wxString me = GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    SetUserSimpleInfo(DaxUserSimpleInfo(me, "Alice", 0, "", "7001"));
    phone->SetStartSwitch(true);
    phone->SetNumber("");
    userCome("<user jid='bob@corp.example'/>");
    userCome("<user jid='alice@corp.example'/><user jid='bob@corp.example'/>");
    EXPECT_EQ(phone->GetNumber(), "");
    userCome("<user jid='alice@corp.example/desk'/>");
    EXPECT_EQ(phone->GetNumber(), "7001");
    phone->SetStartSwitch(false);
    phone->SetNumber("");
}

TEST_F(NoticesWindows, LostConnectionHangsUpACallAndEmptiesTheOfflineList) {
    bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
    const auto lose = [] {
        JabberEvent lost(jabEVT_JABBER_CONNECTION_LOST, 0);
        DaxJabberEventCenter::GetInstance()->SendEvent(lost, 0);
    };
    talvix::test::PhoneRequests requests;
    for (int state : {bmPhoneControlCenter::CALL_NONE, bmPhoneControlCenter::CALL_TALKING}) {
        requests.Clear();
        phone->SetCallState(state);
        OfflineMsgFrm::Get()->AddOfflineMsg("bob: are you there?");
        lose();
        EXPECT_EQ(phone->GetCallState(), bmPhoneControlCenter::CALL_NONE);
        const std::vector<wxString> expected =
            state ? std::vector<wxString>{"hangup", "p2p-hangup"} : std::vector<wxString>{};
        EXPECT_EQ(requests.All(), expected) << state;
        EXPECT_EQ(OfflineMsgFrm::Get()->GetCount(), 0u);
    }
}

TEST_F(NoticesWindows, ScreenLockOpensWithTheAccountPasswordOnly) {
    DaxJabberJob::GetInstance()->SetMyPassWord("s3cret");
    const std::vector<wxString> typed = {"wrong", "", "S3CRET", "s3cret"};
    size_t shown = 0;
    std::vector<bool> lockedWhileShown;
    talvix::test::ModalAnswer answer([&](wxDialog* dialog) {
        auto* lock = dynamic_cast<DaxLockDialog*>(dialog);
        if (!lock || shown >= typed.size()) return static_cast<int>(DaxLockDialog::ID_QUIT);
        lockedWhileShown.push_back(DaxLockCenter::GetInstance()->IsLockDax());
        lock->SetPassword(typed[shown++]);
        return static_cast<int>(wxID_OK);
    });
    DaxLockCenter::GetInstance()->LockDax();
    EXPECT_EQ(shown, typed.size());
    EXPECT_EQ(lockedWhileShown, std::vector<bool>(typed.size(), true));
    EXPECT_FALSE(DaxLockCenter::GetInstance()->IsLockDax());
    DaxJabberJob::GetInstance()->SetMyPassWord(wxEmptyString);
}

class CallCentreEnable : public talvix::test::TopFrameFixture {
protected:
    void TearDown() override {
        SetEnableCallCenter(false);
        SetMyUserRole(0);
        SetTalLoadCompleted(false);
        TopFrameFixture::TearDown();
    }
    static void Send() {
        wxCommandEvent event(talEVT_CALLCENTER_ENABLE_COME, 0);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    }
};

TEST_F(CallCentreEnable, LaysOutOnlyWhenLoadedAndInCallCentreModeOrRole) {
    SetEnableCallCenter(true);  // the work panel is made with the window
    SetTalLoadCompleted(false);
    Start();
    DAXCframe* frame = MainWindow();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetWorkPanel(), nullptr);
    Send();  // not loaded yet
    EXPECT_EQ(frame->GetWorkAreaSize(), wxSize(0, 0));
    SetTalLoadCompleted(true);
    SetEnableCallCenter(false);
    Send();  // neither the mode nor the role
    EXPECT_EQ(frame->GetWorkAreaSize(), wxSize(0, 0));
    SetMyUserRole(2);
    Send();
    const wxSize display = wxDisplay(0u).GetGeometry().GetSize();
    EXPECT_EQ(frame->GetWorkAreaSize(), wxSize(std::max(display.x - 40, 1010), display.y - 80));
    EXPECT_FALSE(frame->GetWorkPanel()->IsShown());
}

namespace {
/// Hears the room notices the centre delivers, as the main window does.
class RoomNoticeRecorder : public wxEvtHandler {
public:
    RoomNoticeRecorder() {
        Bind(cltEVT_MUCROOM_USERDISMISS, &RoomNoticeRecorder::OnNotice, this);
        Bind(cltEVT_MUCROOM_USERQUIT, &RoomNoticeRecorder::OnNotice, this);
        Bind(cltEVT_MUCROOM_USERKICK, &RoomNoticeRecorder::OnNotice, this);
        for (wxEventType type : {cltEVT_MUCROOM_USERDISMISS, cltEVT_MUCROOM_USERQUIT, cltEVT_MUCROOM_USERKICK})
            DaxJabberEventCenter::GetInstance()->Register(this, type, "RoomNoticeRecorder", "room notice");
    }
    ~RoomNoticeRecorder() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    wxString room, users;

private:
    void OnNotice(wxCommandEvent& event) {
        event.Skip();
        room = users = wxEmptyString;
        if (const auto* d = dynamic_cast<const MucRoomUserDismiss*>(event.GetClientObject())) room = d->GetMucRoomid();
        if (const auto* q = dynamic_cast<const MucRoomUserQuit*>(event.GetClientObject())) {
            room = q->GetMucRoomid();
            users = wxJoin(q->GetMucRoomQuitUsers(), ',');
        }
    }
};
}  // namespace

TEST_F(NoticesWindows, RoomServiceDeparturesBecomeDismissKickAndQuitNotices) {
    const wxString muc = "http://jabber.org/protocol/muc#user";
    const wxString room = GetConferenceJid("mucroom_team");
    struct Case {
        wxString occupant;
        wxString x;
        wxEventType type;
        wxString users;
    };
    const Case cases[] = {
        {room + "/bob", "<item role='none' jid='bob@corp.example/desk'/><destroy jid=''/>", cltEVT_MUCROOM_USERDISMISS, ""},
        {room + "/bob", "<item role='none' jid='bob@corp.example/desk'/><status code='307'/>", cltEVT_MUCROOM_USERKICK,
         "bob@corp.example"},
        {room + "/bob", "<item role='none' jid='bob@corp.example/desk'/>", cltEVT_MUCROOM_USERQUIT, "bob@corp.example"},
        // The room hides real JIDs: a kick names no one (a nick is no one's address), a departure the nick.
        {room + "/carol", "<item role='none'/><status code='307'/>", cltEVT_MUCROOM_USERKICK, ""},
        {room + "/carol", "<item role='none'/>", cltEVT_MUCROOM_USERQUIT, "carol@corp.example"},
        // Not the room service, or not a departure notice at all.
        {"mucroom_team@rooms.elsewhere.example/bob", "<status code='307'/>", wxEVT_NULL, ""},
        {"bob@corp.example/desk", "<status code='307'/>", wxEVT_NULL, ""},
        {room, "<item role='none'/>", wxEVT_NULL, ""},
    };
    RoomNoticeRecorder heard;
    for (const Case& c : cases) {
        heard.room = heard.users = "(none)";
        const wxEventType type = chatkernel::DispatchRoomDeparture(c.occupant, "<x xmlns='" + muc + "'>" + c.x + "</x>");
        EXPECT_EQ(type, c.type) << c.occupant << " " << c.x;
        EXPECT_EQ(heard.room, c.type == wxEVT_NULL ? wxString("(none)") : room) << c.x;
        if (c.type != wxEVT_NULL) EXPECT_EQ(heard.users, c.users) << c.x;
    }
    EXPECT_EQ(chatkernel::DispatchRoomDeparture(room + "/bob", "<x xmlns='jabber:x:other'><status code='307'/></x>"),
              wxEVT_NULL);
    EXPECT_EQ(chatkernel::DispatchRoomDeparture(room + "/bob", "<x xmlns='" + muc + "'><unclosed></x>"), wxEVT_NULL);
}

TEST_F(NoticesWindows, RoomListChangesFollowTheirIntegerAndText) {
    DAXCframe::ClearRooms();
    DaxChatRoom* window = MessageManager::GetInstance()->CreateMultiUserChatRoom("mucroom_7", "old title");
    ASSERT_NE(window, nullptr);
    const auto change = [](int code, const wxString& text, const wxString& id, const wxString& port, int kind) {
        MucRoomBean bean(id, "Team " + id);
        bean.SetMulticastAddr(port.empty() ? "" : "239.1.2.3");
        bean.SetMulticastPort(port);
        bean.SetInt(kind);
        JabberMucRoomEvent event(jabEVT_JABBER_MUC, 0);
        event.SetInt(code);
        event.SetString(text);
        event.SetMucRoomBean(bean);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    };
    RoomManager* rooms = RoomManager::GetInstance();
    MulticastManager* multicast = MulticastManager::GetInstance();
    change(2, "", "mucroom_5", "5004", 3);
    ASSERT_NE(rooms->FindRoom("mucroom_5"), nullptr);
    ASSERT_NE(multicast->FindReceiver("mucroom_5"), nullptr);
    EXPECT_EQ(multicast->FindReceiver("mucroom_5")->port, 5004);
    EXPECT_EQ(multicast->FindReceiver("mucroom_5")->kind, 3);
    change(5, "", "mucroom_6", "", 0);  // no multicast address: no receiver
    EXPECT_NE(rooms->FindRoom("mucroom_6"), nullptr);
    EXPECT_EQ(multicast->FindReceiver("mucroom_6"), nullptr);
    // A removal still registers the receiver; a port that is no number is 0.
    change(5, "1", "mucroom_5", "50x4", 4);
    EXPECT_EQ(rooms->FindRoom("mucroom_5"), nullptr);
    ASSERT_NE(multicast->FindReceiver("mucroom_5"), nullptr);
    EXPECT_EQ(multicast->FindReceiver("mucroom_5")->port, 0);
    // Above 5 only the chat windows hear it: the open window takes the new name.
    change(6, "", "mucroom_7", "5006", 1);
    EXPECT_EQ(rooms->FindRoom("mucroom_7"), nullptr);
    EXPECT_EQ(multicast->FindReceiver("mucroom_7"), nullptr);
    EXPECT_EQ(window->GetTitle(), "Team mucroom_7");
    // A lost connection forgets them.
    JabberEvent lost(jabEVT_JABBER_CONNECTION_LOST, 0);
    DaxJabberEventCenter::GetInstance()->SendEvent(lost, 0);
    EXPECT_EQ(rooms->GetCount(), 0u);
    EXPECT_EQ(multicast->FindReceiver("mucroom_5"), nullptr);
}

TEST_F(NoticesWindows, CompanyNamePbxRecordsAndFinishedTransfersReachTheirOwners) {
    const wxString title = MainWindow()->GetTitle();
    const auto company = [](const wxString& name) {
        SystemConfigManage::GetInstance()->SetCompanyInfo(CompanyInfo{name});
        JabberEvent event(jabEVT_JABBER_COMPANYINFO_COME, 0);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    };
    company("");
    EXPECT_EQ(MainWindow()->GetTitle(), title);
    company("Example Corp");
    EXPECT_EQ(MainWindow()->GetTitle(), "Example Corp");

    PbxDirectory* directory = PbxDirectory::GetInstance();
    directory->Clear();
    wxArrayString users;
    users.Add("bob@corp.example");
    struct Case {
        wxString desk, mobile;
        bool withUsers;
    };
    const Case cases[] = {{"", "", true}, {"8001", "", false}, {"", "555", false}, {"8001", "555", true},
                          {"", "556", true}};
    for (const Case& c : cases) {
        PbxUser record(c.desk, c.mobile, c.withUsers ? users : wxArrayString());
        JabberEvent event(jabEVT_JABBER_PBXUSERS_COME, 0, &record);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    }
    EXPECT_EQ(directory->GetCount(), 2u);  // the desk number of the fourth, the mobile of the fifth
    EXPECT_EQ(directory->GetDeskUsers("8001"), users);
    EXPECT_TRUE(directory->GetMobileUsers("555").IsEmpty());
    EXPECT_EQ(directory->GetMobileUsers("556"), users);
    directory->Clear();

    // A finished transfer reaches the transfers with its text.
    FileTransferManager::GetInstance()->ClearRequests();
    wxString finished = "s9";
    JabberEvent complete(jabEVT_JABBER_FILE_TRANSFER_COMPLETE, 0, nullptr, &finished);
    DaxJabberEventCenter::GetInstance()->SendEvent(complete, 0);
    EXPECT_EQ(FileTransferManager::GetInstance()->GetCompleted(), std::vector<wxString>{"s9"});
}

TEST_F(NoticesWindows, PreparedChatWindowShowsItsUnreadLinesAndMarksOnlyThoseRead) {
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    MessageRecord earlier = Unread("bob@corp.example", "bob@corp.example", RECORD_CHAT, "read last week");
    earlier.unread = false;
    records->AddRecord(earlier);
    records->AddRecord(Unread("bob@corp.example", "bob@corp.example", RECORD_CHAT, "first while you were away"));
    records->AddRecord(Unread("bob@corp.example", "bob@corp.example", RECORD_CHAT, "second while you were away"));
    LoadUnread();
    ASSERT_TRUE(PumpUntil([] { return MessageManager::GetInstance()->FindSingleRoom("bob@corp.example") != nullptr; },
                          talvix::test::kSlowWaitMs));
    DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@corp.example");
    EXPECT_FALSE(room->IsShown());
    const wxString waiting = room->GetTranscript();
    EXPECT_TRUE(waiting.Contains("first while you were away")) << waiting;
    EXPECT_TRUE(waiting.Contains("second while you were away")) << waiting;
    EXPECT_EQ(records->CountUnread("bob@corp.example"), 2);  // prepared, not yet seen

    // A line of the conversation the window never held stays unread when it shows.
    records->AddRecord(Unread("bob@corp.example", "bob@corp.example", RECORD_CHAT, "stored elsewhere"));
    MessageManager::GetInstance()->ShowRoom(room);
    ASSERT_TRUE(PumpUntil([&] { return records->CountUnread("bob@corp.example") == 1; }, talvix::test::kSlowWaitMs))
        << records->CountUnread("bob@corp.example");
    const std::vector<MessageRecord> last = records->LoadUnreadRecords("bob@corp.example", 10);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].body, "stored elsewhere");
}

TEST_F(NoticesWindows, AnswerWithAnUnknownCodeShowsAndFlashesNothing) {
    const QJoinUser bob("bob@corp.example", "Bob");
    const auto answer = [&](int code) {
        // The sender keeps the user, as the IM core does: events own no client object.
        QJoinUser user(bob);
        wxCommandEvent event(talEVT_CONTACTADD_AGREE, 0);
        event.SetInt(code);
        event.SetClientObject(&user);
        MainWindow()->GetEventHandler()->ProcessEvent(event);
    };
    for (int code : {0, 7, -1, 99}) answer(code);
    EXPECT_EQ(Live<wxFileRespDlg>(), 0u);
    EXPECT_FALSE(DaxTaskBarManager::GetInstance()->IsFlashing("bob@corp.example"));
    answer(2);  // a refusal is shown
    EXPECT_NE(wxFileRespDlg::Find("bob@corp.example", "Bob refuse to be your friend."), nullptr);
    EXPECT_EQ(DaxTaskBarManager::GetInstance()->GetFlashKind("bob@corp.example"), 14);
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<wxFileRespDlg*>(w)) w->Destroy();
}

TEST_F(NoticesWindows, RequestEntriesOpenFromTheTrayNotFromTheMainWindow) {
    const QJoinUser carol("carol@corp.example", "Carol");
    wxCommandEvent request(talEVT_JOINUSER_CONTACTADD, 0);
    QJoinUser sent(carol);
    request.SetClientObject(&sent);
    MainWindow()->GetEventHandler()->ProcessEvent(request);
    wxFriendDialog* dialog = wxFriendDialog::Find("carol@corp.example");
    ASSERT_NE(dialog, nullptr);
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    ASSERT_EQ(tray->GetFlashKind("carol@corp.example"), 11);

    // The main window told of an activated request entry opens nothing (the
    // tray's library shows its own windows); the entry stops flashing.
    wxTaskEvent activated(wxEVT_TASK_MSG);
    activated.SetActivate(true);
    activated.SetSession(true);
    activated.SetSessionId("carol@corp.example");
    activated.SetSessionKind(11);
    MainWindow()->GetEventHandler()->ProcessEvent(activated);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_FALSE(tray->IsFlashing("carol@corp.example"));

    // The user answering the tray entry sees the waiting request.
    tray->OpenSession("carol@corp.example", 11);
    EXPECT_TRUE(dialog->IsShown());
    dialog->Destroy();
}

TEST_F(NoticesWindows, ClosingTheMainWindowReleasesTheGroupManager) {
    QGroupManager::GetInstance(1)->SetGroupMembers(GetMyContactGroupId(),
                                                   [](const wxString& jid) { return jid == "bob@corp.example"; });
    ASSERT_NE(QGroupManager::GetInstance(0), nullptr);
    delete m_top;  // the main window goes with the top frame, as the host ends it
    m_top = nullptr;
    ASSERT_TRUE(PumpUntil([] { return Live<DAXCframe>() == 0; }, talvix::test::kSlowWaitMs));
    EXPECT_EQ(QGroupManager::GetInstance(0), nullptr);
}

// The cooperation window has no parent: closing it after the main window has
// gone must not reach back into the destroyed main window (caught by the
// address sanitizer build as a use after free).
TEST_F(NoticesWindows, CooperationWindowClosesAfterTheMainWindowHasGone) {
    DAXCframe* main = MainWindow();
    main->ShowWebPhone(true);  // made and placed
    wxWindow* cooperation = main->GetCooperationFrame();
    ASSERT_NE(cooperation, nullptr);
    cooperation->Show();
    main->ShowWebPhone(true);  // docked
    delete m_top;
    m_top = nullptr;
    ASSERT_TRUE(PumpUntil([] { return Live<DAXCframe>() == 0; }, talvix::test::kSlowWaitMs));
    ASSERT_EQ(Live<DaxCooperationFrm>(), 1u);
    cooperation->Destroy();
    EXPECT_TRUE(PumpUntil([] { return Live<DaxCooperationFrm>() == 0; }, talvix::test::kSlowWaitMs));
}
