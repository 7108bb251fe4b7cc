// A colleague's element of 34,000 attributes (a stanza just under the
// server's bound), through the real server, as a plain line, with a link, as
// a file offer, in an element of ours, to a room alice has open and as an IQ
// to her full address: the stream guard keeps each from every parser, so
// each costs the GUI thread next to nothing, the session answers the next
// ping at once and every other line of the colleague arrives. A stanza at the
// bound (256 attributes per element) passes and is read once, as cheaply, and
// so does one of 60,000 empty children, whose readers find what they look
// for among them in one pass.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "DaxChatRoom.h"
#include "DaxJabberJob.h"
#include "MessageManager.h"
#include "RoomInviteDlg.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "signed_in_topframe.h"
#include "thread_cpu.h"
#include "wait_limits.h"

using namespace talvix::test;

namespace {

const std::string kRoom = "attributes@conference.localhost";
const char kAlice[] = "alice@localhost/DAXJABBER";

/// `count` distinct attributes of three characters and an empty value, 7 bytes
/// each; their names begin in capitals, unlike any a stanza names itself.
std::string Attributes(size_t count) {
    const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string rest = first + "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    out.reserve(count * 7);
    for (size_t i = 0; i < count; ++i) {
        const size_t j = i / first.size();
        out += ' ';
        out += first[i % first.size()];
        out += rest[j % rest.size()];
        out += rest[j / rest.size() % rest.size()];
        out += "=''";
    }
    return out;
}

/// `count` empty elements: the most children a stanza within the bound holds.
std::string EmptyChildren(size_t count) {
    std::string out;
    out.reserve(count * 4);
    for (size_t i = 0; i < count; ++i) out += "<a/>";
    return out;
}

/// 34,000 attributes on one element: 238,000 bytes.
std::string Countless() { return Attributes(34000); }

/// As many elements of 256 attributes as a stanza may hold with its own few.
std::string AtTheBound() {
    std::string out;
    for (int i = 0; i < 15; ++i) out += "<y" + Attributes(256) + "/>";
    return out;
}

std::string Chat(const std::string& body, const std::string& payload = std::string()) {
    return "<message to='alice@localhost' type='chat'><body>" + body + "</body>" + payload + "</message>";
}

enum class Goes { Chat, Room, Iq };

struct Case {
    const char* name;
    Goes goes;
    std::string stanza;
    bool admitted;  ///< within the bound: its line shows
    /// Parsed whole on the session thread before the ping behind it: its
    /// answer waits for that parse, which a loaded machine stretches.
    bool parsedBeforePing = false;
};

std::vector<Case> Cases() {
    const std::string attrs = Countless();
    return {
        {"plain line", Goes::Chat, Chat("hostile plain", "<x xmlns='urn:other'" + attrs + "/>"), false},
        {"link", Goes::Chat,
         Chat("hostile link", "<x xmlns='jabber:x:oob'" + attrs + "><url>http://example.invalid/f.txt</url></x>"), false},
        {"file offer", Goes::Chat,
         Chat("hostile offer", "<file xmlns='urn:talvix:file' sid='s1' name='f.txt' size='1' "
                               "url='http://localhost/up/f.txt'" + attrs + "/>"),
         false},
        {"element of ours", Goes::Chat, Chat("hostile ours", "<kept xmlns='urn:talvix:kept'" + attrs + "/>"), false},
        {"room", Goes::Room,
         "<message to='" + kRoom + "' type='groupchat'><body>hostile room</body><x xmlns='urn:other'" + attrs +
             "/></message>",
         false},
        {"iq", Goes::Iq,
         std::string("<iq type='set' id='hostile' to='") + kAlice + "'><query xmlns='urn:other'" + attrs +
             "/></iq>",
         false},
        {"plain line at the bound", Goes::Chat, Chat("bound plain", "<x xmlns='urn:other'>" + AtTheBound() + "</x>"),
         true},
        {"link at the bound", Goes::Chat,
         Chat("bound link", "<x xmlns='jabber:x:oob'>" + AtTheBound() + "<url>http://example.invalid/g.txt</url></x>"),
         true},
        {"room at the bound", Goes::Room,
         "<message to='" + kRoom + "' type='groupchat'><body>bound room</body><x xmlns='urn:other'>" + AtTheBound() +
             "</x></message>",
         true},
        // (Not into the room: the server's room pays for such a line by seconds
        // before passing it on, and this thread's time would count its wait.)
        {"60,000 children", Goes::Chat, Chat("many children", EmptyChildren(60000)), true, true},
    };
}

/// The line a case's stanza carries, if it carries one.
wxString LineOf(const std::string& stanza) {
    const size_t open = stanza.find("<body>");
    if (open == std::string::npos) return wxString();
    const size_t from = open + 6;
    return wxString::FromUTF8(stanza.substr(from, stanza.find("</body>") - from));
}

bool HasLine(DaxChatRoom* room, const wxString& text) {
    if (!room) return false;
    for (const ChatLine& line : room->GetLines())
        if (line.text == text) return true;
    return false;
}

}  // namespace

class TopFrameAttributes : public SignedInTopFrame<TopFrameAttributes> {
public:
    static ProsodyOptions ServerOptions() { return SuiteServerOptions({"alice", "bob"}, kFixture); }

protected:
    /// bob's room, with alice in it and its window open.
    static DaxChatRoom* JoinRoom(BareXmppClient& bob) {
        bob.Send("<presence to='" + kRoom + "/bob'><x xmlns='http://jabber.org/protocol/muc'/></presence>");
        bob.Send("<message to='" + kRoom + "' type='groupchat'><body>room open</body></message>");
        if (bob.WaitForMessage([](const std::string& m) { return Has(m, "room open"); }, kSlowWaitMs).empty())
            return nullptr;
        bob.Send("<message to='alice@localhost'><x xmlns='jabber:x:conference' jid='" + kRoom + "'/></message>");
        if (!PumpUntil([] { return !Windows<RoomInviteDlg>().empty(); }, kSlowWaitMs)) return nullptr;
        Windows<RoomInviteDlg>().front()->Join();
        DaxChatRoom* room = MessageManager::GetInstance()->FindChatRoom(wxString::FromUTF8(kRoom));
        if (!room || !PumpUntil([&] { return HasLine(room, "room open"); }, kSlowWaitMs)) return nullptr;
        return room;
    }
};

TEST_F(TopFrameAttributes, ElementsOfCountlessAttributesCostTheirStanzaOnly) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    DaxChatRoom* room = JoinRoom(*bob);
    ASSERT_NE(room, nullptr);
    DaxChatRoom* chat = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
    ASSERT_NE(chat, nullptr);
    chat->ShowRoom();
    // A first line, so that what the window makes once is not counted.
    bob->Send(Chat("warm up"));
    ASSERT_TRUE(PumpUntil([&] { return HasLine(chat, "warm up"); }, kSlowWaitMs));

    const double cpuLimitMs = 250.0 * kStallLimitScale;
    const int pingLimitMs = 2000 * kStallLimitScale;
    int n = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.stanza.size(), 262144u);  // the server passes it on
        DaxChatRoom* target = c.goes == Goes::Room ? room : chat;
        const wxString after = wxString::Format("after %d", ++n);
        const std::string ping = "ping" + std::to_string(n);
        PumpPending();
        const double start = ThreadCpuMs();
        bob->Send(c.stanza);
        const auto pinged = std::chrono::steady_clock::now();
        bob->Send("<iq type='get' id='" + ping + "' to='" + kAlice + "'><ping xmlns='urn:xmpp:ping'/></iq>");
        // Waits block between events: a polling wait would add its own CPU time.
        const auto answer = [&](const std::string& iq) { return Has(iq, "'" + ping + "'") || Has(iq, "\"" + ping + "\""); };
        ASSERT_TRUE(BlockUntil([&] { return !bob->WaitForIq(answer, 0).empty(); }, kSlowWaitMs));
        const auto pingMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pinged).count();
        const std::string next = c.goes == Goes::Room
                                     ? "<message to='" + kRoom + "' type='groupchat'><body>" + after.ToStdString() +
                                           "</body></message>"
                                     : Chat(after.ToStdString());
        bob->Send(next);
        ASSERT_TRUE(BlockUntil([&] { return HasLine(target, after); }, kSlowWaitMs));
        const double cpuMs = ThreadCpuMs() - start;
        std::printf("%s: GUI %.0f ms, ping %lld ms\n", c.name, cpuMs, static_cast<long long>(pingMs));
        EXPECT_LT(cpuMs, cpuLimitMs);
        if (!c.parsedBeforePing) EXPECT_LT(pingMs, pingLimitMs);
        const wxString line = LineOf(c.stanza);
        if (!line.empty()) {
            EXPECT_EQ(HasLine(target, line), c.admitted);
        }
        EXPECT_TRUE(DaxJabberJob::GetInstance()->IsConnected());
    }
}
