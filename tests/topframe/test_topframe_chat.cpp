// Alice's client signed in to a private prosody, bob on a plain XMPP client:
// chats both ways, pushed SMS and secretary queries, group chats with their
// echo, and the own user's information on its way to the main panel.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include <wx/timer.h>

#include "DaxChatRoom.h"
#include "DaxRichText.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "DaxSmsManager.h"
#include "DaxTaskBarManager.h"
#include "DaxUserSimpleInfo.h"
#include "JabberEventTypes.h"
#include "MessageConfig.h"
#include "MessageManager.h"
#include "MsgUnreadManager.h"
#include "ReceiveBacklog.h"
#include "RichLineExtension.h"
#include "ChatTranscript.h"
#include "RoomInviteDlg.h"
#include "RoomMemberList.h"
#include "ToasterBox.h"
#include "bare_xmpp_client.h"
#include "bidi_text.h"
#include "event_pump.h"
#include "signed_in_topframe.h"
#include "wxXml2.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::ProsodyOptions;
using talvix::test::LossWatch;
using talvix::test::PumpForMessage;
using talvix::test::PumpUntil;

namespace {

using talvix::test::Has;
using talvix::test::kFixture;

/// An element as text with its attributes sorted: servers and parsers may
/// reorder attributes, which changes nothing.
std::string Canonical(const wxXml2Node& node) {
    if (node.GetType() == wxXML_TEXT_NODE) return node.GetContent().ToStdString();
    std::map<std::string, std::string> attrs;
    for (const char* name : {"xmlns", "color", "face", "size"})
        if (node.HasProp(name)) attrs[name] = node.GetPropVal(name).ToStdString();
    std::string out = "<" + node.GetName().ToStdString() + " ns=" + node.GetNamespace().ToStdString();
    for (const auto& a : attrs) out += " " + a.first + "=" + a.second;
    out += ">";
    for (wxXml2Node c = node.GetChildren(); c; c = c.GetNext()) out += Canonical(c);
    return out + "</>";
}
std::string Canonical(const wxString& xml) {
    wxXml2Document doc;
    return doc.LoadFromString(xml) ? Canonical(doc.GetRoot()) : "(not xml) " + xml.ToStdString();
}


}  // namespace

class TopFrameChat : public talvix::test::SignedInTopFrame<TopFrameChat> {
public:
    static ProsodyOptions ServerOptions() {
        ProsodyOptions o = talvix::test::SuiteServerOptions({"alice", "bob", "carol", "pusher"}, kFixture);
        o.pushers = {"pusher@localhost"};
        return o;
    }

protected:
    /// Has the server send `stanza` (from the domain unless it names a from).
    void Push(BareXmppClient& pusher, const std::string& stanza) {
        static int n = 0;
        pusher.Send("<iq type='set' id='push" + std::to_string(++n) + "' to='localhost'><push xmlns='urn:talvix:push'>" +
                    stanza + "</push></iq>");
    }
    static DaxChatRoom* Room(const wxString& jid) { return MessageManager::GetInstance()->FindSingleRoom(jid); }
    static bool HasLine(DaxChatRoom* room, const wxString& text) {
        if (!room) return false;
        for (const ChatLine& line : room->GetLines())
            if (line.text == text) return true;
        return false;
    }
};

TEST_F(TopFrameChat, BobAndAliceChatBothWays) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    // The user store names the sender once the organisation has arrived.
    ASSERT_TRUE(PumpUntil([] { return GetUserSimpleInfo("bob@localhost").GetNick() == "Bob Builder"; }, kSlowWaitMs));

    // A rich line beside an element of ours the line does not read back: only the rich text is kept.
    const wxString messageXml = "<richtext><paragraphlayout><paragraph><text textcolor=\"#C00000\">hello alice</text>"
                                "</paragraph></paragraphlayout></richtext>";
    const std::string richText = "<x xmlns=\"urn:talvix:other\"><font color=\"#c00000\">hello</font></x>" +
                                 std::string(richline::MakeExtension(messageXml).utf8_str());
    bob->Send("<message to='alice@localhost' type='chat' id='b1'><body>hello alice</body>" + richText + "</message>");
    ASSERT_TRUE(PumpUntil([&] { return HasLine(Room("bob@localhost"), "hello alice"); }, kSlowWaitMs));
    DaxChatRoom* room = Room("bob@localhost");
    const ChatLine line = room->GetLines().back();
    EXPECT_EQ(line.senderName, "Bob Builder");
    EXPECT_EQ(line.sender, "bob@localhost");
    wxDateTime when;
    ASSERT_TRUE(when.ParseFormat(line.time, "%Y-%m-%d %H:%M:%S"));
    EXPECT_LT(std::abs((wxDateTime::Now() - when).GetSeconds().ToLong()), 120);
    EXPECT_EQ(Canonical(line.extension), Canonical(richline::MakeExtension(messageXml)));
    EXPECT_EQ(line.extension.find("urn:talvix:other"), wxString::npos);
    EXPECT_NE(room->GetTranscript().Find("Bob Builder"), wxNOT_FOUND);
    // Hidden: the tray flashes for bob, a toaster offers the room, the record waits unread.
    EXPECT_FALSE(room->IsShown());
    EXPECT_TRUE(DaxTaskBarManager::GetInstance()->IsFlashing("bob@localhost"));
    EXPECT_GE(ToasterBox::GetLiveCount(), 1);
    EXPECT_EQ(DaxRecordManager::GetInstance()->CountUnread("bob@localhost"), 1);
    const std::vector<MessageRecord> stored = DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 5);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].extension, line.extension);

    room->ShowRoom();
    EXPECT_EQ(DaxRecordManager::GetInstance()->CountUnread("bob@localhost"), 0);
    room->SetInput("hi bob, see you at noon");
    ASSERT_TRUE(room->SendInput());
    // Shown as sent only once the server has it: its header greyed until then.
    const auto ownHeaderColour = [room] {
        DaxRichText* transcript = room->GetTranscriptCtrl();
        const long header = transcript->GetValue().rfind(_("Me"));
        wxRichTextAttr style;
        if (header == static_cast<long>(wxString::npos) || !transcript->GetStyle(header, style)) return wxColour();
        return style.GetTextColour();
    };
    EXPECT_FALSE(room->GetLines().back().sendingId.empty());
    EXPECT_EQ(ownHeaderColour(), wxColour(128, 128, 128));
    ASSERT_TRUE(PumpUntil([&] { return room->GetLines().back().sendingId.empty(); }, kSlowWaitMs));
    EXPECT_NE(ownHeaderColour(), wxColour(128, 128, 128));
    const std::string got = PumpForMessage(*bob, [](const std::string& m) { return Has(m, "see you at noon"); }, kSlowWaitMs);
    EXPECT_TRUE(Has(got, "from='alice@localhost/DAXJABBER'")) << got;
    EXPECT_EQ(DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 5).size(), 2u);
    // Each stanza she sends, a line or an invitation, carries an id of its
    // own: a receiver knows the server's repeat of it by that id.
    room->SetInput("and lunch after");
    ASSERT_TRUE(room->SendInput());
    const std::string next = PumpForMessage(*bob, [](const std::string& m) { return Has(m, "lunch after"); }, kSlowWaitMs);
    ASSERT_TRUE(MessageManager::GetInstance()->Invite("plans@conference.localhost", "bob@localhost"));
    const std::string invitation =
        PumpForMessage(*bob, [](const std::string& m) { return Has(m, "jabber:x:conference"); }, kSlowWaitMs);
    std::set<std::string> ids;
    for (const std::string& sent : {got, next, invitation}) {
        std::smatch id;
        const std::string start = sent.substr(0, sent.find('>'));
        EXPECT_TRUE(std::regex_search(start, id, std::regex(" id=['\"]([^'\"]+)['\"]"))) << sent;
        ids.insert(id.str(1));
    }
    EXPECT_EQ(ids.size(), 3u);

    // Alice's other client writing to this one is not shown as a chat.
    auto laptop = Peer("alice", "laptop");
    ASSERT_TRUE(laptop);
    laptop->Send("<message to='alice@localhost/DAXJABBER' type='chat'><body>note to self</body></message>");
    bob->Send("<message to='alice@localhost' type='chat'><body>after the note</body></message>");
    ASSERT_TRUE(PumpUntil([&] { return HasLine(Room("bob@localhost"), "after the note"); }, kSlowWaitMs));
    EXPECT_EQ(Room("alice@localhost"), nullptr);
}

TEST_F(TopFrameChat, AFloodOfChatsIsStoredWholeWhileTheWindowKeepsItsCapAndTheGuiAnswers) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    constexpr int kFlood = 3000;
    std::string burst;
    for (int i = 0; i < kFlood; ++i)
        burst += "<message to='alice@localhost/DAXJABBER' type='chat'><body>flood " + std::to_string(i) +
                 "</body></message>";
    const wxString last = wxString::Format("flood %d", kFlood - 1);
    auto lastShown = [&] {
        DaxChatRoom* room = Room("bob@localhost");
        return room && !room->GetLines().empty() && room->GetLines().back().text == last && !room->HasPendingText();
    };
    // A timer on the GUI thread: its ticks between the first line shown and
    // the last tell that the client answered during the flood.
    int ticksDuringFlood = 0;
    wxEvtHandler ticker;
    wxTimer timer(&ticker);
    ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        DaxChatRoom* room = Room("bob@localhost");
        if (room && !room->GetLines().empty() && !lastShown()) ++ticksDuringFlood;
    });
    timer.Start(10);
    bob->Send(burst);
    ASSERT_TRUE(PumpUntil(lastShown, 4 * kSlowWaitMs));
    timer.Stop();
    EXPECT_GT(ticksDuringFlood, 0);

    // The window keeps its newest lines only, the transcript no more than twice that.
    DaxChatRoom* room = Room("bob@localhost");
    ASSERT_EQ(room->GetLines().size(), DaxChatRoom::kMaxLines);
    EXPECT_EQ(room->GetLines().front().text, wxString::Format("flood %d", kFlood - int(DaxChatRoom::kMaxLines)));
    const wxString transcript = room->GetTranscript();
    EXPECT_LE(static_cast<size_t>(transcript.Freq('\n')), 2 * 2 * DaxChatRoom::kMaxLines);
    EXPECT_NE(transcript.Find(last), wxNOT_FOUND);
    EXPECT_EQ(transcript.Find("flood 0\n"), wxNOT_FOUND);

    // Every line is in the records, once and in order.
    const std::vector<MessageRecord> stored = DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 2 * kFlood);
    ASSERT_EQ(stored.size(), static_cast<size_t>(kFlood));
    for (int i = 0; i < kFlood; ++i) ASSERT_EQ(stored[i].body, wxString::Format("flood %d", i));

    // Scrolled to the top, the window reads the page before its oldest line back from the records.
    EXPECT_EQ(room->ShowEarlierLines(), DaxChatRoom::kEarlierPage);
    ASSERT_EQ(room->GetLines().size(), DaxChatRoom::kMaxLines + DaxChatRoom::kEarlierPage);
    EXPECT_EQ(room->GetLines().front().text,
              wxString::Format("flood %d", kFlood - int(DaxChatRoom::kMaxLines + DaxChatRoom::kEarlierPage)));
    EXPECT_EQ(room->GetLines().back().text, last);
    EXPECT_NE(room->GetTranscript().Find(room->GetLines().front().text + "\n"), wxNOT_FOUND);
}

TEST_F(TopFrameChat, OpeningAWindowMarksReadOnlyTheUnreadLinesItHoldsAndReadsBackByRecord) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    // Far more lines than a window holds arrive while it is hidden, then a
    // notice (no record) and one more line.
    constexpr int kFlood = 3000;
    std::string burst;
    for (int i = 0; i < kFlood; ++i)
        burst += "<message to='alice@localhost/DAXJABBER' type='chat'><body>unseen " + std::to_string(i) +
                 "</body></message>";
    bob->Send(burst);
    const wxString lastOfFlood = wxString::Format("unseen %d", kFlood - 1);
    ASSERT_TRUE(PumpUntil([&] { return HasLine(Room("bob@localhost"), lastOfFlood); }, 4 * kSlowWaitMs));
    DaxChatRoom* room = Room("bob@localhost");
    ASSERT_FALSE(room->IsShown());
    room->AppendMessage(wxEmptyString, "a file notice");
    bob->Send("<message to='alice@localhost/DAXJABBER' type='chat'><body>after the notice</body></message>");
    ASSERT_TRUE(PumpUntil([&] { return HasLine(Room("bob@localhost"), "after the notice"); }, kSlowWaitMs));

    DaxRecordManager* records = DaxRecordManager::GetInstance();
    const std::vector<MessageRecord> stored = records->LoadRecords("bob@localhost", 2 * kFlood);
    ASSERT_EQ(stored.size(), static_cast<size_t>(kFlood + 1));
    ASSERT_EQ(records->CountUnread("bob@localhost"), kFlood + 1);
    ASSERT_EQ(room->GetLines().size(), DaxChatRoom::kMaxLines);
    constexpr int kHeldRecords = int(DaxChatRoom::kMaxLines) - 1;  // the notice holds one place

    // The record lines the window holds, oldest first, and the notice among them.
    auto heldTexts = [&] {
        std::vector<std::string> texts;
        for (const ChatLine& line : room->GetLines())
            if (line.text != "a file notice") texts.push_back(line.text.ToStdString());
        return texts;
    };
    auto storedTexts = [&](size_t from) {
        std::vector<std::string> texts;
        for (size_t i = from; i < stored.size(); ++i) texts.push_back(stored[i].body.ToStdString());
        return texts;
    };
    auto unreadBodies = [&] {
        std::set<std::string> bodies;
        for (const MessageRecord& r : records->LoadUnreadRecords("bob@localhost", 2 * kFlood))
            bodies.insert(r.body.ToStdString());
        return bodies;
    };

    // Opened, exactly the held lines are read; the rest stay unread and counted.
    room->ShowRoom();
    ASSERT_EQ(heldTexts(), storedTexts(stored.size() - kHeldRecords));
    EXPECT_EQ(records->CountUnread("bob@localhost"), kFlood + 1 - kHeldRecords);
    const std::vector<std::string> all = storedTexts(0);
    EXPECT_TRUE(unreadBodies() == std::set<std::string>(all.begin(), all.end() - kHeldRecords));
    EXPECT_EQ(MsgUnreadManager::GetInstance()->GetUnreadNums(), records->CountUnreadConversationLines());

    // Scrolled to the top, the page before the oldest held record comes back
    // whole (the notice shifts nothing) and, shown, is read.
    const int heldBefore = static_cast<int>(room->GetLines().size());
    EXPECT_EQ(room->ShowEarlierLines(), DaxChatRoom::kEarlierPage);
    EXPECT_EQ(static_cast<int>(room->GetLines().size()), heldBefore + int(DaxChatRoom::kEarlierPage));
    EXPECT_EQ(heldTexts(), storedTexts(stored.size() - kHeldRecords - DaxChatRoom::kEarlierPage));
    EXPECT_NE(room->GetTranscript().Find("a file notice"), wxNOT_FOUND);
    EXPECT_EQ(records->CountUnread("bob@localhost"), kFlood + 1 - kHeldRecords - int(DaxChatRoom::kEarlierPage));
    EXPECT_EQ(MsgUnreadManager::GetInstance()->GetUnreadNums(), records->CountUnreadConversationLines());
}

TEST_F(TopFrameChat, AFloodWhileTheGuiIsBusyWaitsAtTheServerAndArrivesWholeInOrder) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    constexpr int kFlood = 10000;
    std::string burst;
    for (int i = 0; i < kFlood; ++i)
        burst += "<message to='alice@localhost/DAXJABBER' type='chat'><body>burst " + std::to_string(i) +
                 "</body></message>";
    const chatkernel::ReceiveBacklog& backlog = DaxJabberJob::GetInstance()->GetReceiveBacklog();
    using chatkernel::ReceiveBacklog;
    LossWatch watch;
    bob->Send(burst);

    // The GUI thread is held busy: the session fills the backlog, stops
    // reading and stays there, however long the GUI takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
    while (backlog.Pauses() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(backlog.Pauses(), 1u);
    const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < busyUntil) {
        ASSERT_LE(backlog.Waiting(), ReceiveBacklog::kMaxStanzas);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LE(backlog.WaitingBytes(), ReceiveBacklog::kMaxBytes);

    // Then a slow GUI (busy 25 ms of every 50) works it down, the session reading on as it catches up.
    wxEvtHandler slowHandler;
    wxTimer slow(&slowHandler);
    slowHandler.Bind(wxEVT_TIMER, [](wxTimerEvent&) { std::this_thread::sleep_for(std::chrono::milliseconds(25)); });
    slow.Start(50);
    const wxString last = wxString::Format("burst %d", kFlood - 1);
    ASSERT_TRUE(PumpUntil([&] { return HasLine(Room("bob@localhost"), last); }, 4 * kSlowWaitMs));
    slow.Stop();
    EXPECT_LE(backlog.PeakWaiting(), ReceiveBacklog::kMaxStanzas);
    EXPECT_GE(backlog.Pauses(), 2u);  // filled again under the slow GUI, not just once

    // Nothing lost, nothing reordered, and alice never left.
    const std::vector<MessageRecord> stored = DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 2 * kFlood);
    ASSERT_EQ(stored.size(), static_cast<size_t>(kFlood));
    for (int i = 0; i < kFlood; ++i) ASSERT_EQ(stored[i].body, wxString::Format("burst %d", i));
    EXPECT_TRUE(DaxJabberJob::GetInstance()->IsConnected());
    EXPECT_EQ(watch.losses, 0);
    DaxChatRoom* room = Room("bob@localhost");
    room->SetInput("all read");
    ASSERT_TRUE(room->SendInput());
    EXPECT_FALSE(PumpForMessage(*bob, [](const std::string& m) { return Has(m, "all read"); }, kSlowWaitMs).empty());
}

TEST_F(TopFrameChat, PushedSmsAndSecretaryQueriesFromTheServerOnly) {
    auto pusher = Peer("pusher");
    auto bob = Peer("bob");
    ASSERT_TRUE(pusher && bob);
    SetChatFrameType(5, 0);
    // bob forging a server notice is not heard; the server's SMS is.
    bob->Send("<message to='alice@localhost/DAXJABBER'><sms xmlns='urn:talvix:sms' mobile='+1 555 0199'>forged</sms></message>");
    Push(*pusher, "<message to='alice@localhost/DAXJABBER'><sms xmlns='urn:talvix:sms' mobile='+1 555 0100' "
                  "cookie='c7'>call me</sms></message>");
    ASSERT_TRUE(PumpUntil([] { return DaxSmsManager::GetWaitingCount("+1 555 0100") == 1; }, kSlowWaitMs));
    EXPECT_TRUE(DaxTaskBarManager::GetInstance()->IsFlashing("+1 555 0100"));
    EXPECT_EQ(DaxSmsManager::GetWaitingCount("+1 555 0199"), 0u);
    EXPECT_EQ(DaxSmsManager::FindReceSms("+1 555 0100")->cookie, "c7");

    // A secretary query builds a real group chat and invites bob.
    Push(*pusher, "<message to='alice@localhost/DAXJABBER'><query xmlns='urn:talvix:secretary' action='Open' "
                  "first='bob@localhost' second='carol@localhost'/></message>");
    const std::string invite = PumpForMessage(*bob, 
        [](const std::string& m) { return Has(m, "jabber:x:conference") && Has(m, "mucroom_secretary_bob_carol_"); },
        kSlowWaitMs);
    ASSERT_FALSE(invite.empty()) << s_server->Log();
    ASSERT_TRUE(PumpUntil([] { return MessageManager::GetInstance()->GetRoomCount() == 1; }, kSlowWaitMs));
    const size_t rooms = MessageManager::GetInstance()->GetRoomCount();
    // bob enters and speaks; alice's room shows him.
    const std::string::size_type at = invite.find("jid='mucroom_secretary_");
    const std::string::size_type at2 = invite.find("jid=\"mucroom_secretary_");
    const std::string::size_type start = (at != std::string::npos ? at : at2) + 5;
    const std::string roomJid = invite.substr(start, invite.find_first_of("'\"", start) - start);
    bob->Send("<presence to='" + roomJid + "/bob'><x xmlns='http://jabber.org/protocol/muc'/></presence>");
    bob->Send("<message to='" + roomJid + "' type='groupchat'><body>bob is here</body></message>");
    DaxChatRoom* room = MessageManager::GetInstance()->FindChatRoom(wxString::FromUTF8(roomJid));
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->IsShown());
    ASSERT_TRUE(PumpUntil([&] { return HasLine(room, "bob is here"); }, kSlowWaitMs));

    // Alice's own line is shown once, though the room echoes it.
    room->SetInput("welcome bob");
    ASSERT_TRUE(room->SendInput());
    ASSERT_FALSE(PumpForMessage(*bob, [](const std::string& m) { return Has(m, "welcome bob"); }, kSlowWaitMs).empty());
    bob->Send("<message to='" + roomJid + "' type='groupchat'><body>thanks</body></message>");
    ASSERT_TRUE(PumpUntil([&] { return HasLine(room, "thanks"); }, kSlowWaitMs));
    int shown = 0;
    for (const ChatLine& line : room->GetLines()) shown += line.text == "welcome bob";
    EXPECT_EQ(shown, 1);

    // The same query again finds the room; nothing new is built.
    Push(*pusher, "<message to='alice@localhost/DAXJABBER'><query xmlns='urn:talvix:secretary' action='open' "
                  "first='bob@localhost' second='carol@localhost'/></message>");
    Push(*pusher, "<message to='alice@localhost/DAXJABBER'><sms xmlns='urn:talvix:sms' mobile='+1 555 0101'>x</sms></message>");
    ASSERT_TRUE(PumpUntil([] { return DaxSmsManager::GetWaitingCount("+1 555 0101") == 1; }, kSlowWaitMs));
    EXPECT_EQ(MessageManager::GetInstance()->GetRoomCount(), rooms);
}

TEST_F(TopFrameChat, BobsRoomInvitationOffersToJoinAndJoiningShowsTheRoom) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    // bob opens a room of his own on the server, speaks in it and invites alice directly.
    const std::string roomJid = "plans@conference.localhost";
    bob->Send("<presence to='" + roomJid + "/bob'><x xmlns='http://jabber.org/protocol/muc'/></presence>");
    bob->Send("<message to='" + roomJid + "' type='groupchat'><body>welcome alice</body></message>");
    ASSERT_FALSE(bob->WaitForMessage([](const std::string& m) { return Has(m, "welcome alice"); }, kSlowWaitMs).empty())
        << s_server->Log();
    bob->Send("<message to='alice@localhost'><x xmlns='jabber:x:conference' jid='" + roomJid +
              "' reason='the roadmap'/></message>");
    ASSERT_TRUE(PumpUntil([] { return !Windows<RoomInviteDlg>().empty(); }, kSlowWaitMs));
    RoomInviteDlg* tip = Windows<RoomInviteDlg>().front();
    EXPECT_EQ(tip->GetRoomKey(), wxString::FromUTF8(roomJid));
    EXPECT_NE(tip->GetText().Find("the roadmap"), wxNOT_FOUND);
    // Nothing is joined until alice says so.
    EXPECT_EQ(MessageManager::GetInstance()->FindChatRoom(wxString::FromUTF8(roomJid)), nullptr);

    tip->Join();
    DaxChatRoom* room = MessageManager::GetInstance()->FindChatRoom(wxString::FromUTF8(roomJid));
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->IsShown());
    EXPECT_TRUE(PumpUntil([] { return Windows<RoomInviteDlg>().empty(); }, kSlowWaitMs));
    // Joined for real: the room's history reaches her, her line reaches bob.
    EXPECT_TRUE(PumpUntil([&] { return HasLine(room, "welcome alice"); }, kSlowWaitMs));
    room->SetInput("thanks bob");
    ASSERT_TRUE(room->SendInput());
    EXPECT_FALSE(PumpForMessage(*bob, [](const std::string& m) { return Has(m, "thanks bob"); }, kSlowWaitMs).empty());
}

// An occupant chooses its nick. The suite's prosody refuses one made of
// direction controls (its resource rules), but a line's header and the member
// list take whatever another server passes: a nick of the line that crashed
// fribidi shows as one short line with its controls balanced.
TEST(RoomNicks, ANickOfDirectionControlsShowsAsOneShortBalancedLine) {
    const std::string nick = talvix::test::BidiFixture(TALVIX_BIDI_FIXTURES, "bidi-isolates-190.txt");
    ASSERT_FALSE(nick.empty());
    ChatLine line;
    line.senderName = wxString::FromUTF8(nick);
    line.time = "2026-12-18 10:00:00";
    const wxString header = HeaderOf(line);
    EXPECT_FALSE(header.Contains("\n"));
    EXPECT_LE(header.length(), RoomMemberList::kShownNickChars * 9);
    EXPECT_LE(talvix::test::BidiNestingOf(header).deepest, 16u);
    EXPECT_TRUE(talvix::test::BidiNestingOf(header).balanced);
    EXPECT_TRUE(header.EndsWith("  10:00:00"));
}

TEST_F(TopFrameChat, OwnUserInformationReachesTheMainPanel) {
    // The organisation page asks for the own record after sign-in; the top
    // frame stores it and the main panel puts the name in the tray tip.
    ASSERT_TRUE(PumpUntil([] { return DaxTaskBarManager::GetInstance()->GetTip().Contains("Alice Archer"); }, kSlowWaitMs))
        << DaxTaskBarManager::GetInstance()->GetTip();
    EXPECT_EQ(GetUserSimpleInfo("alice@localhost").GetNick(), "Alice Archer");
}

// A line's rich text is read in one pass, as the parser would read our
// element alone; read back from the records, our element is found beside
// others of lines stored before, and no other form is read as rich text.
TEST(RichLineExtension, TheLoneElementReadsAsTheParserReadsIt) {
    const wxString messages[] = {
        "<richtext><text>a &amp; b &lt;c&gt; \"q\" 'a'</text></richtext>",
        wxString::FromUTF8("<p>caf\xC3\xA9 \xF0\x9F\x98\x80\ttab\nline</p>"),
        "&&&;&amp;lt;",
        "",
        "x",
    };
    for (const wxString& xml : messages) {
        const wxString lone = richline::MakeExtension(xml);
        const wxString beside = "<blob xmlns=\"urn:talvix:blob\"><i a=\"&lt;richtext\"/></blob>" + lone;
        EXPECT_EQ(richline::MessageXmlOf(lone), xml) << xml;
        EXPECT_EQ(richline::MessageXmlOf(richline::ReadBackExtension(beside).extension), xml) << xml;
    }
    // Stored forms: character references and line ends inside read as the
    // parser reads them; markup inside, unknown or cut references and a
    // foreign namespace are no rich text of ours; of two elements, the first.
    const wxString others[] = {
        "<richtext xmlns=\"urn:talvix:richtext\">a&#38;b&#x3C;c</richtext>",
        "<richtext xmlns=\"urn:talvix:richtext\">a<![CDATA[<b>]]>c</richtext>",
        "<richtext xmlns=\"urn:talvix:richtext\">a\r\nb\rc</richtext>",
        "<richtext xmlns=\"urn:talvix:richtext\">a&unknown;b</richtext>",
        "<richtext xmlns=\"urn:talvix:richtext\">a&amp</richtext>",
        "<richtext xmlns=\"urn:talvix:richtext\">a</richtext><richtext xmlns=\"urn:talvix:richtext\">b</richtext>",
        "<richtext xmlns=\"urn:other\">a</richtext>",
    };
    const wxString expected[] = {"a&b<c", "", "a\nb\nc", "", "", "a", ""};
    for (size_t i = 0; i < WXSIZEOF(others); ++i)
        EXPECT_EQ(richline::MessageXmlOf(richline::ReadBackExtension(others[i]).extension), expected[i]) << others[i];
}
