// What the window bounds turn away stays where alice finds it, through the
// real server: colleagues' requests beyond the tips that may wait are kept in
// the records, counted, offered by one folded tip and one tray entry that
// open them; broadcasts beyond the notice windows open one by one as windows
// close and at the next sign-in, each read once shown; the history window
// lists everyone with records of any kind.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <wx/textctrl.h>

#include "DAXCframe.h"
#include "DaxFrmMain.h"
#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "HeldRequests.h"
#include "HeldRequestsTip.h"
#include "MessageManager.h"
#include "MsgMgrFrame.h"
#include "MsgRecvFrame.h"
#include "MsgUnreadManager.h"
#include "PhoneRequestDlg.h"
#include "RoomInviteDlg.h"
#include "SysMsgRecDlg.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "live_windows.h"
#include "qTipFrmManager.h"
#include "signed_in_topframe.h"
#include "wxFriendDialog.h"

using talvix::test::BareXmppClient;
using talvix::test::CloseLiveWindows;
using talvix::test::kSlowWaitMs;
using talvix::test::LiveWindows;
using talvix::test::ProsodyOptions;
using talvix::test::PumpUntil;

namespace {

const char* const kAlice = "alice@localhost/DAXJABBER";
constexpr int kColleagues = 14;

std::string Colleague(int i) { return "c" + std::to_string(i); }

std::string Organisation() {
    std::string users = R"("alice@localhost": {"name": "Alice Archer", "depart": "d1", "order": "1"})";
    for (int i = 0; i < kColleagues; ++i)
        users += ",\"" + Colleague(i) + "@localhost\": {\"name\": \"Colleague " + std::to_string(i) +
                 "\", \"depart\": \"d1\", \"order\": \"" + std::to_string(i + 2) + "\"}";
    return R"({"departments": [{"id": "d1", "name": "Head office", "parent": "", "order": "1"}], "users": {)" + users +
           "}}";
}

std::string Room(int i) { return "room" + std::to_string(i) + "@conference.localhost"; }

std::string Invitation(int i) {
    return std::string("<message to='") + kAlice + "'><x xmlns='jabber:x:conference' jid='" + Room(i) +
           "' reason='meet " + std::to_string(i) + "'/></message>";
}

std::string VoiceCall() {
    return std::string("<message to='") + kAlice + "'><voicecall xmlns='urn:talvix:voicecall'/></message>";
}

std::string Broadcast(int i) {
    return "<iq type='set' id='b" + std::to_string(i) +
           "' to='localhost'><broadcast xmlns='urn:talvix:broadcast' title='Notice " + std::to_string(i) +
           "'><user jid='alice@localhost'/><body>broadcast " + std::to_string(i) + "</body></broadcast></iq>";
}

std::string GroupInvitation(int i) {
    return "<iq type='set' id='g" + std::to_string(i) +
           "' to='localhost'><push xmlns='urn:talvix:push'><message to='alice@localhost/DAXJABBER'>"
           "<group xmlns='urn:talvix:group' action='invite' id='grp-" + std::to_string(i) +
           "' user='c0@localhost'/></message></push></iq>";
}

HeldRequestsTip* FoldedTip() {
    return dynamic_cast<HeldRequestsTip*>(qTipFrmManager::GetInstance()->Find(HeldRequests::kKey));
}

/// The stored record of `id`, read again.
MessageRecord RecordOf(const wxString& peer, int64_t id) {
    for (const MessageRecord& r : DaxRecordManager::GetInstance()->LoadRecords(peer, 1000))
        if (r.id == id) return r;
    return MessageRecord();
}

std::vector<MessageRecord> RecordsOfKind(const wxString& peer, int kind) {
    std::vector<MessageRecord> out;
    for (const MessageRecord& r : DaxRecordManager::GetInstance()->LoadRecords(peer, 1000))
        if (r.kind == kind) out.push_back(r);
    return out;
}

wxArrayString HistoryPeers() {
    auto* history = new MsgMgrFrame("alice@localhost", 0);
    history->ShowPanel(MsgMgrFrame::PANEL_CHATS, wxEmptyString);
    const wxArrayString peers = history->GetConversations();
    history->Destroy();
    return peers;
}

}  // namespace

class TurnedAway : public talvix::test::SignedInTopFrame<TurnedAway> {
public:
    static ProsodyOptions ServerOptions() {
        ProsodyOptions o = talvix::test::SuiteServerOptions({"alice", "bob", "pusher"}, Organisation());
        for (int i = 0; i < kColleagues; ++i) o.users.emplace_back(Colleague(i), talvix::test::kSuitePassword);
        o.pushers = {"pusher@localhost"};
        return o;
    }

protected:
    void ClosePages() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<qTipFrmBase*>(w) || dynamic_cast<MsgRecvFrame*>(w) || dynamic_cast<SysMsgRecDlg*>(w) ||
                dynamic_cast<wxGroupInviteDialog*>(w))
                w->Destroy();
        talvix::test::PumpPending();
        SignedInTopFrame::ClosePages();
    }

    static size_t Held() { return HeldRequests::GetInstance()->CountWaiting(); }
    /// What the main panel's unread counter shows.
    wxString UnreadCounter() const {
        SkinButton* button = MainWindow()->GetFrmMain()->GetRenderer().GetSkinButton(1251);
        return button ? button->GetText() : wxString();
    }
    /// The sign-in's pass over what was left unread, without the timer's wait.
    void RunUnreadPass() {
        wxTimerEvent tick(MainWindow()->GetOfflineTimer());
        MainWindow()->GetEventHandler()->ProcessEvent(tick);
    }
};

// Twelve colleagues each invite alice into a room, a thirteenth calls, a
// fourteenth invites: every request is an unread record, counted once; eight
// tips wait on theirs, the other six wait behind one folded tip and one tray
// entry that say how many; the tray entry opens them all in their tips, each
// read once answered. A call's tip left unanswered goes back to that list
// when its time runs out.
TEST_F(TurnedAway, RequestsBeyondTheTipsWaitInTheRecordsAndOpenFromOneFoldedTip) {
    std::vector<std::unique_ptr<BareXmppClient>> colleagues;
    for (int i = 0; i < kColleagues; ++i) {
        colleagues.push_back(Peer(Colleague(i)));
        ASSERT_TRUE(colleagues.back()) << i;
    }
    for (int i = 0; i < 12; ++i) colleagues[i]->Send(Invitation(i));
    ASSERT_TRUE(PumpUntil([] { return LiveWindows<RoomInviteDlg>().size() + Held() == 12; }, kSlowWaitMs))
        << LiveWindows<RoomInviteDlg>().size() << " " << Held();
    // A call, and the same call again while it waits: kept once. The line
    // after them tells that both were handled.
    colleagues[12]->Send(VoiceCall());
    colleagues[12]->Send(VoiceCall());
    colleagues[12]->Send(std::string("<message type='chat' to='") + kAlice + "'><body>called twice</body></message>");
    ASSERT_TRUE(PumpUntil([] { return !RecordsOfKind("c12@localhost", RECORD_CHAT).empty(); }, kSlowWaitMs));
    EXPECT_EQ(Held(), 5u);
    colleagues[13]->Send(Invitation(13));
    ASSERT_TRUE(PumpUntil([] { return Held() == 6; }, kSlowWaitMs)) << Held();
    EXPECT_EQ(LiveWindows<RoomInviteDlg>().size(), qTipFrmManager::kMaxPeerTips);
    EXPECT_TRUE(LiveWindows<PhoneRequestDlg>().empty());

    // Every request is an unread record of its sender, once; the tips are
    // windows on eight of them.
    std::set<int> tipped;
    for (RoomInviteDlg* tip : LiveWindows<RoomInviteDlg>())
        for (int i = 0; i < kColleagues; ++i)
            if (tip->GetRoomKey() == Room(i)) tipped.insert(i);
    EXPECT_EQ(tipped.size(), qTipFrmManager::kMaxPeerTips);
    for (int i = 0; i < kColleagues; ++i) {
        const std::vector<MessageRecord> kept = RecordsOfKind(Colleague(i) + "@localhost", RECORD_REQUEST);
        ASSERT_EQ(kept.size(), 1u) << i;
        EXPECT_TRUE(kept.front().unread) << kept.front().body;
    }

    // Counted once each: the fourteen requests (the tips' too) and c12's line.
    EXPECT_EQ(MsgUnreadManager::GetInstance()->GetUnreadNums(), 15);
    EXPECT_TRUE(PumpUntil([&] { return UnreadCounter() == "[15]"; }, kSlowWaitMs)) << UnreadCounter();
    // One folded tip and one tray entry, both with the count.
    ASSERT_TRUE(PumpUntil([] { return FoldedTip() && FoldedTip()->GetCount() == 6; }, kSlowWaitMs));
    EXPECT_EQ(FoldedTip()->GetText(), "6 more requests");
    EXPECT_EQ(LiveWindows<HeldRequestsTip>().size(), 1u);
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    EXPECT_TRUE(tray->IsFlashing(HeldRequests::kKey, TASK_NOTICE_HELD_REQUESTS));
    // The history lists who asked, though they never chatted.
    EXPECT_NE(HistoryPeers().Index("c12@localhost"), wxNOT_FOUND);
    EXPECT_NE(HistoryPeers().Index("c13@localhost"), wxNOT_FOUND);

    // alice answers the eight tips, which reads their requests, then opens
    // the rest from the tray.
    CloseLiveWindows<RoomInviteDlg>();
    for (int i : tipped) EXPECT_FALSE(RecordsOfKind(Colleague(i) + "@localhost", RECORD_REQUEST).front().unread) << i;
    EXPECT_EQ(Held(), 6u);
    tray->OpenSession(HeldRequests::kKey, TASK_NOTICE_HELD_REQUESTS);
    ASSERT_TRUE(PumpUntil([] { return Held() == 0 && LiveWindows<RoomInviteDlg>().size() == 5; }, kSlowWaitMs))
        << Held() << " " << LiveWindows<RoomInviteDlg>().size();
    ASSERT_EQ(LiveWindows<PhoneRequestDlg>().size(), 1u);
    EXPECT_EQ(LiveWindows<PhoneRequestDlg>().front()->GetPeer(), "c12@localhost");
    bool c13Open = false;
    for (RoomInviteDlg* tip : LiveWindows<RoomInviteDlg>()) c13Open |= tip->GetRoomKey() == Room(13);
    EXPECT_TRUE(c13Open);
    // Open is not answered: read only once answered.
    EXPECT_TRUE(RecordsOfKind("c13@localhost", RECORD_REQUEST).front().unread);
    EXPECT_TRUE(PumpUntil([&] {
        return FoldedTip() == nullptr && !tray->IsFlashing(HeldRequests::kKey, TASK_NOTICE_HELD_REQUESTS);
    }, kSlowWaitMs));
    EXPECT_EQ(MsgUnreadManager::GetInstance()->GetUnreadNums(), 7);  // the six open requests and c12's line

    // The call's tip is left alone: when its time runs out it waits in the list again.
    ASSERT_TRUE(PumpUntil([] { return LiveWindows<PhoneRequestDlg>().empty(); }, 40000));
    ASSERT_TRUE(PumpUntil([] { return Held() == 1 && FoldedTip(); }, kSlowWaitMs)) << Held();
    EXPECT_EQ(FoldedTip()->GetText(), "1 more request");
    // Waiting again is the record it had from its arrival: not kept twice.
    EXPECT_EQ(RecordsOfKind("c12@localhost", RECORD_REQUEST).size(), 1u);
    // The unread button opens what waits first in the tray: once the answered
    // tips are gone with their entries and c12's chat was looked at, the held request.
    wxTheApp->ProcessIdle();
    tray->StopSessionFlashTasks("c12@localhost");
    ASSERT_NE(tray->GetFlashTask(), nullptr);
    EXPECT_EQ(tray->GetFlashTask()->kind, TASK_NOTICE_HELD_REQUESTS);
    EXPECT_EQ(tray->GetFlashTask()->title, "1 more request");
    DaxFrmMain* panel = MainWindow()->GetFrmMain();
    wxCommandEvent click(wxEVT_BUTTON, 1208);
    click.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(PumpUntil([] { return LiveWindows<PhoneRequestDlg>().size() == 1 && Held() == 0; }, kSlowWaitMs))
        << LiveWindows<PhoneRequestDlg>().size() << " " << Held();
}

// The group service's invitations beyond those that may wait from one
// inviter are kept the same way and open in their own windows.
TEST_F(TurnedAway, GroupInvitationsBeyondTheirWindowsWaitInTheRecords) {
    auto pusher = Peer("pusher");
    ASSERT_TRUE(pusher);
    for (int i = 0; i < 5; ++i) pusher->Send(GroupInvitation(i));
    ASSERT_TRUE(PumpUntil([] { return LiveWindows<wxGroupInviteDialog>().size() == kMaxGroupInvitationsPerInviter &&
                                      Held() == 5 - kMaxGroupInvitationsPerInviter; },
                          kSlowWaitMs))
        << LiveWindows<wxGroupInviteDialog>().size() << " " << Held();
    CloseLiveWindows<wxGroupInviteDialog>();
    ASSERT_TRUE(PumpUntil([] { return FoldedTip() != nullptr; }, kSlowWaitMs));
    FoldedTip()->Open();
    EXPECT_TRUE(PumpUntil([] { return LiveWindows<wxGroupInviteDialog>().size() == 5 - kMaxGroupInvitationsPerInviter; },
                          kSlowWaitMs));
    EXPECT_EQ(Held(), 0u);
}

// Thirty broadcasts from one colleague: eight windows wait and all thirty
// are counted; each window is read once shown, and a closed one makes room
// for the next. What is left at sign-out opens at the next sign-in, a window
// per broadcast, until every one has been shown once.
TEST_F(TurnedAway, EveryBroadcastBeyondTheWindowsIsShownCountedAndReadOnce) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    // The tray is made anew at each sign-in: asked for each time.
    const auto tray = [] { return DaxTaskBarManager::GetInstance(); };
    tray()->StopFlashTask();  // what earlier tests left waiting
    const auto windows = [] { return LiveWindows<MsgRecvFrame>().size() + LiveWindows<SysMsgRecDlg>().size(); };
    for (int i = 0; i < 30; ++i) bob->Send(Broadcast(i));
    ASSERT_TRUE(PumpUntil([] { return RecordsOfKind("bob@localhost", RECORD_BROADCAST).size() == 30; }, kSlowWaitMs));
    EXPECT_EQ(windows(), MessageManager::kMaxNoticeWindows);
    EXPECT_EQ(DaxRecordManager::GetInstance()->CountUnreadRecords(), 30);
    EXPECT_EQ(MsgUnreadManager::GetInstance()->GetUnreadNums(), 30);
    EXPECT_TRUE(PumpUntil([&] { return UnreadCounter() == "[30]"; }, kSlowWaitMs)) << UnreadCounter();
    EXPECT_NE(HistoryPeers().Index("bob@localhost"), wxNOT_FOUND);

    std::multiset<std::string> shown;
    // alice opens the oldest waiting entry from the tray, reads it and closes it.
    const auto showNext = [&]() -> std::string {
        const DaxTaskBarManager::FlashTask* task = tray()->GetFlashTask();
        if (!task) return "nothing waits in the tray";
        if (task->kind != TASK_FLASH_BROADCAST) return "the tray's first entry is of kind " + std::to_string(task->kind);
        MsgRecvFrame* frame = MsgRecvFrame::GetFrame(task->key);
        if (!frame) return "no window for " + std::string(task->key.utf8_str());
        if (frame->IsShown()) return "shown already";
        const int64_t id = frame->GetRecordId();
        if (!RecordOf("bob@localhost", id).unread) return "record " + std::to_string(id) + " read before shown";
        tray()->LeftDClick();
        if (!PumpUntil([&] { return frame->IsShown(); }, kSlowWaitMs)) return "not shown";
        const MessageRecord record = RecordOf("bob@localhost", id);
        EXPECT_FALSE(record.unread) << record.body;
        shown.insert(std::string(record.body.utf8_str()));
        frame->Destroy();
        return std::string();
    };
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(PumpUntil([&] { return windows() == MessageManager::kMaxNoticeWindows; }, kSlowWaitMs)) << i;
        ASSERT_EQ(showNext(), "") << i;
    }
    EXPECT_TRUE(PumpUntil([&] { return MsgUnreadManager::GetInstance()->GetUnreadNums() == 20; }, kSlowWaitMs));

    // Signed out with twenty unread: the next sign-in opens them one per window.
    ClosePages();
    talvix::test::EndSignedInSession();
    talvix::test::ForgetOrganisation();
    ASSERT_TRUE(SignInAlice());
    RunUnreadPass();
    ASSERT_TRUE(PumpUntil([&] { return windows() == MessageManager::kMaxNoticeWindows; }, kSlowWaitMs)) << windows();
    EXPECT_TRUE(PumpUntil([&] { return UnreadCounter() == "[20]"; }, kSlowWaitMs)) << UnreadCounter();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(PumpUntil([&] { return windows() == std::min<size_t>(MessageManager::kMaxNoticeWindows, 20 - i); },
                              kSlowWaitMs))
            << i;
        ASSERT_EQ(showNext(), "") << i;
    }
    EXPECT_TRUE(PumpUntil([&] { return windows() == 0; }, kSlowWaitMs));
    std::multiset<std::string> expected;
    for (int i = 0; i < 30; ++i) expected.insert("broadcast " + std::to_string(i));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(DaxRecordManager::GetInstance()->CountUnreadRecords(), 0);
    EXPECT_TRUE(PumpUntil([&] { return UnreadCounter() == "[0]" || UnreadCounter().empty(); }, kSlowWaitMs))
        << UnreadCounter();
}
