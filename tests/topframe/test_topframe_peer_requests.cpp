// Colleagues who flood what opens a window of its own, through the real
// server: room invitations, voice-call and assistance requests, video rooms
// a colleague made (pushed as the server sends them), broadcasts (through the
// broadcast service), the group service's invitations, join queries and
// answers, and file offers from many people. However many come, from one
// sender or from many, only a few windows wait; the rest are declined or
// kept in the records, and a sender is heard again once its windows closed.
#include <gtest/gtest.h>


#include <chrono>
#include <functional>
#include <gtk/gtk.h>
#include <wx/textctrl.h>
#include <string>
#include <vector>

#include "AssistenceDlg.h"
#include "DaxChatRoom.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "FileOfferBar.h"
#include "FileOfferList.h"
#include "FileTransferManager.h"
#include "MessageManager.h"
#include "MessageVideoTip.h"
#include "MsgRecvFrame.h"
#include "PhoneRequestDlg.h"
#include "RoomInviteDlg.h"
#include "SysMsgRecDlg.h"
#include "bare_xmpp_client.h"
#include "bidi_text.h"
#include "event_pump.h"
#include "live_windows.h"
#include "qTipFrmManager.h"
#include "signed_in_topframe.h"
#include "wxFriendDialog.h"

using talvix::test::BareXmppClient;
using talvix::test::CloseLiveWindows;
using talvix::test::Has;
using talvix::test::kSlowWaitMs;
using talvix::test::LiveWindows;
using talvix::test::ProsodyOptions;
using talvix::test::PumpUntil;

namespace {

const char* const kAlice = "alice@localhost/DAXJABBER";

/// The colleagues who flood; the organisation knows them all.
const std::vector<std::string> kSenders = {"bob", "carol", "dave", "erin"};

const char* const kOrganisation = R"json({
  "departments": [{"id": "d1", "name": "Head office", "parent": "", "order": "1"}],
  "users": {
    "alice@localhost": {"name": "Alice Archer", "depart": "d1", "order": "1"},
    "bob@localhost": {"name": "Bob Builder", "depart": "d1", "order": "2"},
    "carol@localhost": {"name": "Carol", "depart": "d1", "order": "3"},
    "dave@localhost": {"name": "Dave", "depart": "d1", "order": "4"},
    "erin@localhost": {"name": "Erin", "depart": "d1", "order": "5"}
  }
})json";

std::string Chat(const std::string& body) {
    return std::string("<message type='chat' to='") + kAlice + "'><body>" + body + "</body></message>";
}

/// One kind of peer request that waits in a tip of its own.
struct TipKind {
    const char* name;
    /// The stanza `sender` sends for its `i`th request.
    std::function<std::string(int i, const std::string& sender)> stanza;
    /// Whether the server sends it (the pusher account makes it do so).
    bool pushed;
    /// How many tips of the kind are waiting.
    std::function<size_t()> waiting;
    std::function<void()> closeAll;
    /// How long a waiting tip of the kind stays unanswered before it goes
    /// into the list of waiting requests (0: until closed).
    std::function<int()> lifeMs;
    /// Whether a sender's requests of the kind are all the same request
    /// (nothing tells them apart): kept once, in one tip per sender.
    bool same = false;
};

template <class T>
TipKind Kind(const char* name, std::function<std::string(int, const std::string&)> stanza, bool pushed = false,
             bool same = false) {
    return TipKind{name, std::move(stanza), pushed, [] { return LiveWindows<T>().size(); }, [] { CloseLiveWindows<T>(); },
                   [] {
                       const std::vector<T*> tips = LiveWindows<T>();
                       return tips.empty() ? 0 : tips.front()->GetDelay();
                   },
                   same};
}

const std::string kLongText(100 * 1024, 'x');

const std::vector<TipKind>& TipKinds() {
    static const std::vector<TipKind> kinds = {
        Kind<RoomInviteDlg>("room invitation", [](int i, const std::string&) {
            return std::string("<message to='") + kAlice + "'><x xmlns='jabber:x:conference' jid='room" +
                   std::to_string(i) + "@conference.localhost' reason='" + kLongText + "'/></message>";
        }),
        Kind<PhoneRequestDlg>("voice call",
                              [](int, const std::string&) { return std::string("<message to='") + kAlice + "'><voicecall xmlns='urn:talvix:voicecall'/></message>"; },
                              false, true),
        Kind<AssistenceDlg>("assistance", [](int i, const std::string&) {
            return std::string("<message to='") + kAlice + "'><assist xmlns='urn:talvix:assist' control='true'>" +
                   std::to_string(i) + kLongText + "</assist></message>";
        }),
        // A colleague names alice among a video room's members: the server tells her.
        Kind<MessageVideoTip>("video room", [](int i, const std::string& sender) {
            return "<iq type='set' id='v" + std::to_string(i) +
                   "' to='localhost'><push xmlns='urn:talvix:push'><message to='alice@localhost/DAXJABBER'>"
                   "<videoroom xmlns='urn:talvix:videoroom' room='" + std::to_string(8000 + i) + "' name='room " +
                   std::to_string(i) + "' creator='" + sender + "@localhost' address='192.0.2.7:5000'/></message></push></iq>";
        }, true),
    };
    return kinds;
}

}  // namespace

class PeerRequestFloods : public talvix::test::SignedInTopFrame<PeerRequestFloods> {
public:
    static ProsodyOptions ServerOptions() {
        ProsodyOptions o = talvix::test::SuiteServerOptions(
            {"alice", "bob", "carol", "dave", "erin", "pusher", "f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8",
             "f9", "f10", "f11"},
            kOrganisation);
        o.pushers = {"pusher@localhost"};
        return o;
    }

protected:
    void ClosePages() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<qTipFrmBase*>(w) || dynamic_cast<MsgRecvFrame*>(w) || dynamic_cast<SysMsgRecDlg*>(w) ||
                dynamic_cast<wxGroupInviteDialog*>(w) || dynamic_cast<wxGroupDialog*>(w) || dynamic_cast<wxFileRespDlg*>(w))
                w->Destroy();
        talvix::test::PumpPending();
        SignedInTopFrame::ClosePages();
    }

    /// Waits until alice's client recorded `body` from `who`: what `who`
    /// sent before it was handled by then.
    static bool Heard(const std::string& who, const wxString& body) {
        return PumpUntil([&] {
            for (const MessageRecord& r : DaxRecordManager::GetInstance()->LoadRecords(who + "@localhost", 500))
                if (r.body == body) return true;
            return false;
        }, kSlowWaitMs);
    }
    static size_t CountRecords(const std::string& peer, int kind) {
        size_t n = 0;
        for (const MessageRecord& r : DaxRecordManager::GetInstance()->LoadRecords(peer, 500)) n += r.kind == kind;
        return n;
    }
};

// 30 requests from one colleague leave that colleague's few tips waiting
// (one, when all are the same request); three more colleagues at once fill
// the tips that may wait in all, and no more. Once the tips are closed, a
// colleague's next request shows again.
TEST_F(PeerRequestFloods, TipsOfPeerRequestsWaitAFewPerSenderAndAFewInAll) {
    std::vector<std::unique_ptr<BareXmppClient>> senders;
    for (const std::string& name : kSenders) {
        senders.push_back(Peer(name));
        ASSERT_TRUE(senders.back()) << name;
    }
    auto pusher = Peer("pusher");
    ASSERT_TRUE(pusher);
    int round = 0;
    for (const TipKind& kind : TipKinds()) {
        SCOPED_TRACE(kind.name);
        ++round;
        const auto flood = [&](size_t who) {
            BareXmppClient& from = kind.pushed ? *pusher : *senders[who];
            for (int i = 0; i < 30; ++i) from.Send(kind.stanza(round * 1000 + int(who) * 100 + i, kSenders[who]));
            const std::string after =
                std::string("after ") + kind.name + " " + std::to_string(round) + " " + kSenders[who];
            from.Send(Chat(after));
            return Heard(kind.pushed ? "pusher" : kSenders[who], after);
        };
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(flood(0));
        const int lifeMs = kind.lifeMs();
        // A tip left unanswered for its life goes into the list: on a slow
        // run (a sanitized build) the first ones may have gone by the time
        // the flood is in, so only then may fewer wait.
        const auto expectWaiting = [&](size_t expected) {
            const bool lived = lifeMs > 0 && std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(lifeMs);
            if (lived) {
                EXPECT_LE(kind.waiting(), expected);
                EXPECT_LE(qTipFrmManager::GetInstance()->CountPeerTips(), expected);
            } else {
                EXPECT_EQ(kind.waiting(), expected);
                EXPECT_EQ(qTipFrmManager::GetInstance()->CountPeerTips(), expected);
            }
        };
        expectWaiting(kind.same ? 1 : qTipFrmManager::kMaxPeerTipsPerSender);
        for (size_t who = 1; who < senders.size(); ++who) ASSERT_TRUE(flood(who)) << kSenders[who];
        expectWaiting(kind.same ? senders.size() : qTipFrmManager::kMaxPeerTips);
        EXPECT_TRUE(DaxJabberJob::GetInstance()->IsConnected());

        kind.closeAll();
        EXPECT_EQ(qTipFrmManager::GetInstance()->CountPeerTips(), 0u);
        (kind.pushed ? *pusher : *senders[0]).Send(kind.stanza(round * 1000 + 999, kSenders[0]));
        EXPECT_TRUE(PumpUntil([&] { return kind.waiting() == 1; }, kSlowWaitMs));
        kind.closeAll();
    }
}

// A notice of one huge line, then 30 broadcasts from a colleague through the
// broadcast service and 20 system notices from the server: a few notice
// windows wait, each showing the beginning of a long body, every notice is in
// the records whole and unread, and a closed window makes room for the next.
TEST_F(PeerRequestFloods, NoticesAndBroadcastsOpenAFewWindowsAndAllAreRecorded) {
    auto bob = Peer("bob");
    auto pusher = Peer("pusher");
    ASSERT_TRUE(bob && pusher);
    const auto windows = [] { return LiveWindows<MsgRecvFrame>().size() + LiveWindows<SysMsgRecDlg>().size(); };
    // One notice of one unbroken line, 150 K characters: the window shows its
    // beginning at once, the records keep it whole.
    const std::string huge(150 * 1024, 'h');
    pusher->Send("<iq type='set' id='huge' to='localhost'><push xmlns='urn:talvix:push'><message to='alice@localhost/DAXJABBER'>"
                 "<body>" + huge + "</body><notice xmlns='urn:talvix:notice' kind='system' id='n-huge' sender='localhost'/>"
                 "</message></push></iq>");
    ASSERT_TRUE(PumpUntil([] { return SysMsgRecDlg::GetFrame("n-huge") != nullptr; }, kSlowWaitMs));
    wxTextCtrl* text = nullptr;
    for (wxWindow* child : SysMsgRecDlg::GetFrame("n-huge")->GetChildren())
        if (!text) text = dynamic_cast<wxTextCtrl*>(child);
    ASSERT_NE(text, nullptr);
    // Laid out in rows: the run is broken by line ends for the text control.
    wxString shown = text->GetValue();
    shown.Replace("\n", "");
    EXPECT_LE(shown.length(), SysMsgRecDlg::kMaxShownChars);
    EXPECT_TRUE(shown.StartsWith(wxString(huge.substr(0, 1000))));
    const std::vector<MessageRecord> kept = DaxRecordManager::GetInstance()->LoadRecords("localhost", 5);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back().body.length(), huge.size());
    CloseLiveWindows<SysMsgRecDlg>();

    for (int i = 0; i < 30; ++i)
        bob->Send("<iq type='set' id='b" + std::to_string(i) +
                  "' to='localhost'><broadcast xmlns='urn:talvix:broadcast' title='Notice " + std::to_string(i) +
                  "'><user jid='alice@localhost'/><body>broadcast " + std::to_string(i) + " " + kLongText.substr(0, 4000) +
                  "</body></broadcast></iq>");
    bob->Send(Chat("after the broadcasts"));
    ASSERT_TRUE(Heard("bob", "after the broadcasts"));
    ASSERT_TRUE(PumpUntil([&] { return CountRecords("bob@localhost", RECORD_BROADCAST) == 30; }, kSlowWaitMs))
        << CountRecords("bob@localhost", RECORD_BROADCAST);
    EXPECT_EQ(windows(), MessageManager::kMaxNoticeWindows);

    for (int i = 0; i < 20; ++i)
        pusher->Send("<iq type='set' id='n" + std::to_string(i) +
                      "' to='localhost'><push xmlns='urn:talvix:push'><message to='alice@localhost/DAXJABBER'>"
                      "<body>system " + std::to_string(i) + "</body><notice xmlns='urn:talvix:notice' kind='system' "
                      "id='n-" + std::to_string(i) + "' sender='localhost'/></message></push></iq>");
    ASSERT_TRUE(PumpUntil([&] { return CountRecords("localhost", RECORD_NOTICE) == 21; }, kSlowWaitMs))
        << CountRecords("localhost", RECORD_NOTICE);
    EXPECT_EQ(windows(), MessageManager::kMaxNoticeWindows);
    size_t unread = 0;
    for (const MessageRecord& r : DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 500))
        unread += r.kind == RECORD_BROADCAST && r.unread;
    EXPECT_EQ(unread, 30u);

    LiveWindows<MsgRecvFrame>().front()->Destroy();
    talvix::test::PumpPending();
    bob->Send("<iq type='set' id='b-last' to='localhost'><broadcast xmlns='urn:talvix:broadcast' title='Last'>"
              "<user jid='alice@localhost'/><body>the last one</body></broadcast></iq>");
    EXPECT_TRUE(PumpUntil([&] { return windows() == MessageManager::kMaxNoticeWindows; }, kSlowWaitMs));
    EXPECT_TRUE(PumpUntil([&] { return CountRecords("bob@localhost", RECORD_BROADCAST) == 31; }, kSlowWaitMs));
}

// A broadcast whose title and body are the lines that crashed fribidi: its
// window lays them out with their direction controls balanced and shallow,
// and the record keeps the body whole.
TEST_F(PeerRequestFloods, ABroadcastOfDirectionControlsShowsWithItsControlsBalanced) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    const std::string title = talvix::test::BidiFixture(TALVIX_BIDI_FIXTURES, "bidi-isolates-190.txt");
    const std::string body = talvix::test::BidiFixture(TALVIX_BIDI_FIXTURES, "bidi-isolates-929.txt");
    ASSERT_FALSE(title.empty() || body.empty());
    bob->Send("<iq type='set' id='bidi' to='localhost'><broadcast xmlns='urn:talvix:broadcast' title='" + title +
              "'><user jid='alice@localhost'/><body>" + body + "</body></broadcast></iq>");
    ASSERT_TRUE(PumpUntil([] { return !LiveWindows<MsgRecvFrame>().empty(); }, kSlowWaitMs));
    MsgRecvFrame* frame = LiveWindows<MsgRecvFrame>().front();
    frame->Update();
    talvix::test::PumpPending();
    const auto deepest = [](const wxString& text) { return talvix::test::BidiNestingOf(text).deepest; };
    EXPECT_LE(deepest(frame->GetTitle()), 16u);
    size_t texts = 0;
    for (wxWindow* child : frame->GetChildren())
        if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
            ++texts;
            EXPECT_LE(deepest(text->GetValue()), 16u);
        }
    EXPECT_GT(texts, 0u);
    ASSERT_TRUE(PumpUntil([&] { return CountRecords("bob@localhost", RECORD_BROADCAST) == 1; }, kSlowWaitMs));
    EXPECT_EQ(DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 5).back().body, wxString::FromUTF8(body));
}

namespace {
/// A group-service notice to alice, pushed through the pusher account.
std::string GroupNotice(const std::string& attributes) {
    static int n = 0;
    return "<iq type='set' id='g" + std::to_string(++n) +
           "' to='localhost'><push xmlns='urn:talvix:push'><message to='alice@localhost/DAXJABBER'>"
           "<group xmlns='urn:talvix:group' " + attributes + "/></message></push></iq>";
}
}  // namespace

// Colleagues invite alice into groups, make groups she is asked to join and
// answer her requests, all through the group service, by the dozen: a few
// invitations per inviter and a few windows in all wait; closed ones make room.
TEST_F(PeerRequestFloods, GroupInvitationsQueriesAndAnswersWaitInAFewWindows) {
    auto pusher = Peer("pusher");
    ASSERT_TRUE(pusher);
    const auto requests = [] { return LiveWindows<wxGroupInviteDialog>().size() + LiveWindows<wxGroupDialog>().size(); };
    const auto flushed = [&](const std::string& marker) {
        pusher->Send(Chat(marker));
        return Heard("pusher", marker);
    };
    const struct {
        const char* what;
        std::function<std::string(int)> notice;
        std::function<size_t()> waiting;
        size_t bound;
    } cases[] = {
        // One inviter, many groups.
        {"invitations from one inviter",
         [](int i) { return GroupNotice("action='invite' id='one-" + std::to_string(i) + "' user='bob@localhost'"); },
         [] { return LiveWindows<wxGroupInviteDialog>().size(); }, kMaxGroupInvitationsPerInviter},
        // Many inviters, many groups.
        {"invitations from many inviters",
         [](int i) {
             return GroupNotice("action='invite' id='many-" + std::to_string(i) + "' user='u" + std::to_string(i % 20) +
                                "@localhost'");
         },
         requests, kMaxWaitingGroupRequests},
        // Join queries on top of them: nothing more waits.
        {"join queries",
         [](int i) {
             return GroupNotice("action='query' id='q-" + std::to_string(i) + "' creator='bob@localhost' text='" +
                                kLongText.substr(0, 2000) + "'");
         },
         requests, kMaxWaitingGroupRequests},
        // Answers to the user's own requests, each from someone else.
        {"answers",
         [](int i) { return GroupNotice("action='agree' id='a-" + std::to_string(i) + "' user='v" + std::to_string(i) + "@localhost'"); },
         [] { return LiveWindows<wxFileRespDlg>().size(); }, kMaxWaitingAnswers},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 60; ++i) pusher->Send(c.notice(i));
        ASSERT_TRUE(flushed("after " + std::to_string(++round)));
        EXPECT_EQ(c.waiting(), c.bound);
    }
    EXPECT_TRUE(DaxJabberJob::GetInstance()->IsConnected());
    // Answered or closed windows make room again.
    CloseLiveWindows<wxGroupInviteDialog>();
    pusher->Send(GroupNotice("action='query' id='q-again' creator='bob@localhost' groupname='Again'"));
    EXPECT_TRUE(PumpUntil([] { return wxGroupDialog::Find("q-again") != nullptr; }, kSlowWaitMs));
}

// Twelve colleagues each offer a file at once: the first ones' chats hold
// their offers, the rest are declined with a reason, and an answered offer
// makes room for the next person's.
namespace {

/// A file offer (stream initiation) of `id`.txt to alice.
std::string FileOffer(const std::string& id) {
    return std::string("<iq type='set' id='") + id + "' to='" + kAlice + "'><si xmlns='http://jabber.org/protocol/si' id='s-" +
           id + "' profile='http://jabber.org/protocol/si/profile/file-transfer'>"
           "<file xmlns='http://jabber.org/protocol/si/profile/file-transfer' name='" + id + ".txt' size='2048'/>"
           "<feature xmlns='http://jabber.org/protocol/feature-neg'><x xmlns='jabber:x:data' type='form'>"
           "<field var='stream-method' type='list-single'><option><value>http://jabber.org/protocol/bytestreams"
           "</value></option></field></x></feature></si></iq>";
}

/// Whether GTK shows `list`'s vertical scroll bar whether or not the pointer is over it.
bool ScrollBarAlwaysShown(wxWindow* list) {
    GtkWidget* widget = list->GetHandle();
    if (!widget || !GTK_IS_SCROLLED_WINDOW(widget)) return false;
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(widget);
    GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(scrolled);
    return !gtk_scrolled_window_get_overlay_scrolling(scrolled) && bar && gtk_widget_get_mapped(bar) &&
           gtk_widget_get_allocated_height(bar) > 0;
}

}  // namespace

// In a shown chat, three waiting offers show whole; past what the list
// shows, its scroll bar stands without the pointer over it.
TEST_F(PeerRequestFloods, EveryWaitingOfferInAChatCanBeSeen) {
    FileTransferManager::GetInstance()->ClearRequests();
    auto carol = Peer("carol");
    ASSERT_TRUE(carol);
    for (int i = 0; i < 3; ++i) carol->Send(FileOffer("w" + std::to_string(i)));
    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* room = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        room = rooms->FindSingleRoom("carol@localhost");
        return room && FileOfferList::Find(room) && FileOfferList::Find(room)->GetRows().size() == 3;
    }, kSlowWaitMs));
    rooms->ShowRoom(room);
    room->SetSize(wxSize(520, 560));
    FileOfferList* list = FileOfferList::Find(room);
    const auto wholeInView = [&](FileOfferBar* row) {
        const wxRect view(list->ClientToScreen(wxPoint(0, 0)), list->GetClientSize());
        return view.Contains(row->GetScreenRect());
    };
    ASSERT_TRUE(PumpUntil([&] {
        for (FileOfferBar* row : list->GetRows())
            if (!row->IsShownOnScreen() || !wholeInView(row)) return false;
        return true;
    }, kSlowWaitMs)) << "an offer is out of view; the list is " << list->GetClientSize().y << " pixels high";

    for (int i = 3; i < 8; ++i) carol->Send(FileOffer("w" + std::to_string(i)));
    ASSERT_TRUE(PumpUntil([&] { return list->GetRows().size() == 8; }, kSlowWaitMs));
    EXPECT_TRUE(PumpUntil([&] { return ScrollBarAlwaysShown(list); }, kSlowWaitMs)) << "the list's scroll bar is hidden";
    for (FileOfferBar* row : list->GetRows()) row->Answer(false);
}

TEST_F(PeerRequestFloods, FileOffersFromManyPeopleWaitInAFewChats) {
    FileTransferManager::GetInstance()->ClearRequests();
    std::vector<std::unique_ptr<BareXmppClient>> people;
    for (int i = 0; i < 12; ++i) {
        people.push_back(Peer("f" + std::to_string(i)));
        ASSERT_TRUE(people.back()) << i;
    }
    const auto offer = [](const std::string& id) {
        return std::string("<iq type='set' id='") + id + "' to='" + kAlice +
               "'><si xmlns='http://jabber.org/protocol/si' id='s-" + id +
               "' profile='http://jabber.org/protocol/si/profile/file-transfer'>"
               "<file xmlns='http://jabber.org/protocol/si/profile/file-transfer' name='" + id + ".txt' size='2048'/>"
               "<feature xmlns='http://jabber.org/protocol/feature-neg'><x xmlns='jabber:x:data' type='form'>"
               "<field var='stream-method' type='list-single'><option><value>http://jabber.org/protocol/bytestreams"
               "</value></option></field></x></feature></si></iq>";
    };
    const auto replyTo = [](BareXmppClient& peer, const std::string& id) {
        std::string reply;
        PumpUntil([&] {
            reply = peer.WaitForIq([&](const std::string& iq) { return Has(iq, "id='" + id + "'") || Has(iq, "id=\"" + id + "\""); }, 0);
            return !reply.empty();
        }, kSlowWaitMs);
        return reply;
    };
    const auto chatsWithOffers = [] {
        size_t n = 0;
        for (DaxChatRoom* room : LiveWindows<DaxChatRoom>()) n += FileOfferList::Find(room) != nullptr;
        return n;
    };
    for (int i = 0; i < 12; ++i) people[i]->Send(offer("o" + std::to_string(i)));
    for (int i = 0; i < 12; ++i) people[i]->Send(Chat("after the offer"));
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(Heard("f" + std::to_string(i), "after the offer")) << i;
    EXPECT_EQ(chatsWithOffers(), MessageManager::kMaxChatsWithOffers);
    size_t declined = 0;
    for (int i = 0; i < 12; ++i)
        if (!FileOfferList::Find(MessageManager::GetInstance()->FindSingleRoom("f" + std::to_string(i) + "@localhost"))) {
            const std::string reply = replyTo(*people[i], "o" + std::to_string(i));
            EXPECT_TRUE(Has(reply, "resource-constraint") && Has(reply, "too many people")) << reply;
            ++declined;
        }
    EXPECT_EQ(declined, 12 - MessageManager::kMaxChatsWithOffers);

    // A waiting person's offer still joins its own list.
    DaxChatRoom* first = nullptr;
    int firstIndex = -1;
    for (int i = 0; i < 12 && !first; ++i)
        if (DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("f" + std::to_string(i) + "@localhost");
            room && FileOfferList::Find(room)) {
            first = room;
            firstIndex = i;
        }
    ASSERT_NE(first, nullptr);
    people[firstIndex]->Send(offer("again"));
    ASSERT_TRUE(PumpUntil([&] { return FileOfferList::Find(first) && FileOfferList::Find(first)->GetRows().size() == 2; },
                          kSlowWaitMs));
    // Answering that person's offers makes room for someone else's.
    for (FileOfferBar* row : FileOfferList::Find(first)->GetRows()) row->Answer(false);
    ASSERT_EQ(FileOfferList::Find(first), nullptr);
    int waiting = -1;
    for (int i = 0; i < 12 && waiting < 0; ++i)
        if (!FileOfferList::Find(MessageManager::GetInstance()->FindSingleRoom("f" + std::to_string(i) + "@localhost")))
            if (i != firstIndex) waiting = i;
    ASSERT_GE(waiting, 0);
    people[waiting]->Send(offer("late"));
    EXPECT_TRUE(PumpUntil([&] {
        DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("f" + std::to_string(waiting) + "@localhost");
        return room && FileOfferBar::Find(room, "s-late");
    }, kSlowWaitMs));
}
