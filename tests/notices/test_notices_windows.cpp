// The main window and main panel after sign-in, with events built by hand:
// conversations left unread, the counters, the offline toaster, removed room
// members, hiding and showing, page links and the to-do page.
#include <gtest/gtest.h>

#include <wx/timer.h>

#include "ChatWindowConfig.h"
#include "DAXCframe.h"
#include "DaxChatRoom.h"
#include "DaxCooperationFrm.h"
#include "DaxFrmMain.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "JabberEvent.h"
#include "MainPanelEvents.h"
#include "MessageConfig.h"
#include "MessageManager.h"
#include "MsgRecvFrame.h"
#include "PanelEventTypes.h"
#include "PellamToasterBox.h"
#include "RoomNoticePackets.h"
#include "SkinButton.h"
#include "SysMsgRecDlg.h"
#include "WebInfoIEFrame.h"
#include "event_pump.h"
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
        WebInfoIEFrame::ClearRequests();
        TopFrameFixture::TearDown();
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
                                   Unread(room, "carol", RECORD_GROUPCHAT), Unread(group, "dave", RECORD_GROUPCHAT),
                                   Unread("news@corp.example", "news@corp.example", RECORD_BROADCAST),
                                   Unread("ops@corp.example", "ops@corp.example", RECORD_NOTICE)})
        records->AddRecord(r);
    LoadUnread();
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    // All four of the window's answers handled: five flashes, the notice's window.
    ASSERT_TRUE(PumpUntil([tray] { return tray->GetFlashTaskCount() >= 5 && SysMsgRecDlg::GetFrame("ops@corp.example"); },
                          talvix::test::kSlowWaitMs))
        << tray->GetFlashTaskCount();
    // The user record's gender field picks the kind; bob's (none) reads 0.
    EXPECT_EQ(tray->GetFlashKind("bob@corp.example"), TASK_FLASH_BOY);
    EXPECT_EQ(tray->GetFlashKind(room), TASK_FLASH_MULTICHAT);
    EXPECT_EQ(tray->GetFlashKind(group), TASK_FLASH_MULTICHAT);
    EXPECT_EQ(tray->GetFlashKind("news@corp.example"), TASK_FLASH_BROADCAST);
    EXPECT_EQ(tray->GetFlashKind("ops@corp.example"), TASK_FLASH_SYSTEM);
    EXPECT_EQ(tray->GetFlashTaskCount(), 5u);
    ASSERT_NE(MessageManager::GetInstance()->FindSingleRoom("bob@corp.example"), nullptr);
    EXPECT_FALSE(MessageManager::GetInstance()->FindSingleRoom("bob@corp.example")->IsShown());
    EXPECT_NE(MsgRecvFrame::GetFrame("news@corp.example"), nullptr);

    // A second run finds every window and adds nothing.
    tray->StopFlashTask();
    const size_t rooms = MessageManager::GetInstance()->GetRoomCount();
    LoadUnread();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(MessageManager::GetInstance()->GetRoomCount(), rooms);
    EXPECT_EQ(tray->GetFlashTaskCount(), 0u);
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

TEST_F(NoticesWindows, OfflineCountFlashesAndShowsOneToaster) {
    JabberEvent event(jabEVT_JABBER_OFFLINE_NUM, 0);
    event.SetInt(3);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    EXPECT_EQ(Counter(1252), "[3]");
    EXPECT_EQ(DaxTaskBarManager::GetInstance()->GetFlashKind("system"), TASK_FLASH_OFFLINE);
    ASSERT_EQ(Live<PellamToasterBox>(), 1u);
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* toaster = dynamic_cast<PellamToasterBox*>(w)) {
            EXPECT_EQ(toaster->GetText(), "You have 3 offline message");
            EXPECT_EQ(toaster->GetFlashTask().kind, TASK_FLASH_OFFLINE);
            EXPECT_EQ(toaster->GetFlashTask().key, "alice@corp.example");
        }
}

TEST_F(NoticesWindows, KickFromTheRoomServiceDeletesThatUsersRecordsOnly) {
    const wxString room = GetConferenceJid("team");
    MessageManager::GetInstance()->CreateMultiUserChatRoom(room);
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    records->AddRecord(Unread(room, "bob", RECORD_GROUPCHAT, "from bob"));
    records->AddRecord(Unread(room, "carol", RECORD_GROUPCHAT, "from carol"));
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
    EXPECT_EQ(records->LoadRecords(room, 10).size(), 2u);
    kick(room, room + "/bob");
    const std::vector<MessageRecord> left = records->LoadRecords(room, 10);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].sender, "carol");
    EXPECT_EQ(records->LoadRecords("bob@corp.example", 10).size(), 1u);
}

TEST_F(NoticesWindows, HideShowHistoryLinksAndToDoPage) {
    DAXCframe* main = MainWindow();
    main->Show();
    wxCommandEvent hide(talEVT_HIDE_FRAME, 0);
    ToPanel(hide);
    EXPECT_FALSE(main->IsShown());
    main->Iconize(true);
    wxCommandEvent show(talEVT_SHOW_FRAME, 0);
    ToPanel(show);
    if (main->IsIconized()) EXPECT_FALSE(main->IsShown());  // iconised: nothing
    main->Iconize(false);
    main->Hide();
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
    ASSERT_EQ(WebInfoIEFrame::GetRequests().size(), 1u);
    EXPECT_EQ(WebInfoIEFrame::GetRequests()[0].title, "Message to do");
}
