// The real client, in a process of its own, signed in to a real prosody:
// a quit ends it cleanly whatever box it raised on its own, and the desktop
// session's SIGTERM quits it as Quit does, every received line stored.
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

#include "bare_xmpp_client.h"
#include "bidi_text.h"
#include "quit_process_fixture.h"

using talvix::test::BareXmppClient;
using talvix::test::ChildProgram;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;
using namespace talvix::test::quit;

namespace {

/// Whether a shown window titled exactly `title` is on the display.
bool WindowShown(const std::string& title) {
    std::string found;
    return talvix::test::RunToEnd({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, kSlowWaitMs,
                                  &found) == 0 &&
           !found.empty();
}

/// One way the person or the desktop asks the client to quit.
struct QuitWay {
    const char* name;
    std::function<bool(QuitProcess&, pid_t)> quit;
};

bool BusQuit(QuitProcess&, pid_t) {
    std::string answer;
    return Ctl({"Quit", "0"}, &answer) == 0 && answer.find("result=1") != std::string::npos;
}
bool BusForcedQuit(QuitProcess&, pid_t) { return Ctl({"Quit", "1"}) == 0; }
bool Sigterm(QuitProcess&, pid_t pid) { return kill(pid, SIGTERM) == 0; }
bool Sighup(QuitProcess&, pid_t pid) { return kill(pid, SIGHUP) == 0; }
bool Sigint(QuitProcess&, pid_t pid) { return kill(pid, SIGINT) == 0; }

const QuitWay kQuitWays[] = {
    {"BusQuit", BusQuit}, {"BusForcedQuit", BusForcedQuit}, {"Sigterm", Sigterm}, {"Sighup", Sighup}, {"Sigint", Sigint},
};
// Signed in and loaded, a Quit without force asks the person first (the close question).
const QuitWay kQuitWaysWithoutQuestion[] = {
    {"BusForcedQuit", BusForcedQuit}, {"Sigterm", Sigterm}, {"Sighup", Sighup}, {"Sigint", Sigint},
};

class QuitUnderBox : public QuitProcess, public ::testing::WithParamInterface<QuitWay> {};

}  // namespace

TEST_P(QuitUnderBox, RefusedSignInBoxUpTheClientEndsCleanly) {
    // A wrong password: the login page tells of it in a box and waits there.
    ChildProgram login({TALVIXCTL_PROGRAM, "Login", "alice", "-", "0"}, "wrong");
    ASSERT_TRUE(PumpUntil([] { return WindowShown("Information"); }, kSlowWaitMs))
        << m_client->Output() << login.Output();

    ASSERT_TRUE(GetParam().quit(*this, m_client->Pid()));
    EXPECT_TRUE(EndsCleanly());
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitUnderBox, ::testing::ValuesIn(kQuitWays),
                         [](const ::testing::TestParamInfo<QuitWay>& info) { return std::string(info.param.name); });

class QuitAfterBurst : public QuitProcess, public ::testing::WithParamInterface<QuitWay> {};

TEST_P(QuitAfterBurst, EveryLineReceivedBeforeTheQuitIsStored) {
    std::string answer;
    ASSERT_EQ(Ctl({"Login", "alice", "-", "0"}, &answer, "secret"), 0) << answer;
    ASSERT_NE(answer.find("result=0"), std::string::npos) << answer << m_server->Log();

    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                       m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    // Bob's chat window is open: what it shows is drawn, which is slow.
    std::string opened;
    ASSERT_EQ(Ctl({"OpenChat", "<rooms><room type='1' id='bob'/></rooms>"}, &opened), 0) << opened;
    // Long lines, more than the client handles before the quit comes.
    constexpr int kLines = 1500;
    const std::string filler(4000, 'x');
    std::set<std::string> sent;
    for (int i = 0; i < kLines; ++i) {
        const std::string body = "burst line " + std::to_string(i) + " " + filler;
        bob.Send("<message type='chat' to='alice@" + m_server->Domain() + "'><body>" + body + "</body></message>");
        sent.insert(body);
    }
    // The server has taken every line, and sent each on to the client.
    ASSERT_TRUE(bob.Sync(kSlowWaitMs));

    ASSERT_TRUE(GetParam().quit(*this, m_client->Pid()));
    ASSERT_TRUE(EndsCleanly());

    std::set<std::string> missing = sent;
    for (const std::string& body : StoredBodies(m_home)) missing.erase(body);
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << kLines << " lines not stored, first: "
                                 << missing.begin()->substr(0, 20);
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitAfterBurst, ::testing::ValuesIn(kQuitWaysWithoutQuestion),
                         [](const ::testing::TestParamInfo<QuitWay>& info) { return std::string(info.param.name); });

namespace {

/// A colleague's lines that are still coming when the quit does.
struct BurstCase {
    const char* name;
    QuitWay way;
    int lines;
    size_t chars;          // of each line
    int sentBeforeQuit;    // taken by the server before the quit
    int perSecond;         // 0: as fast as the server takes them
    bool streamManagement; // the server offers it; every 5th line then goes to the client's own resource
};

const BurstCase kBurstCases[] = {
    {"ShortLinesBySigterm", {"Sigterm", Sigterm}, 6000, 40, 1500, 0, true},
    {"ShortLinesByBus", {"BusForcedQuit", BusForcedQuit}, 6000, 40, 1500, 0, true},
    {"LongLinesBySigterm", {"Sigterm", Sigterm}, 300, 20000, 60, 0, true},
    {"LongLinesByBus", {"BusForcedQuit", BusForcedQuit}, 300, 20000, 60, 0, true},
    {"ChatPaceBySigterm", {"Sigterm", Sigterm}, 120, 60, 30, 20, true},
    {"ChatPaceByBus", {"BusForcedQuit", BusForcedQuit}, 120, 60, 30, 20, true},
    // Pauses between lines longer than a drain that stops at a pause waits.
    {"SlowPaceBySigterm", {"Sigterm", Sigterm}, 40, 60, 4, 4, true},
    {"SlowPaceByBus", {"BusForcedQuit", BusForcedQuit}, 40, 60, 4, 4, true},
    // Without stream management only lines to the bare address are routed
    // by presence; the server keeps them once the client is unavailable.
    {"ShortLinesNoStreamManagement", {"Sigterm", Sigterm}, 6000, 40, 1500, 0, false},
    {"ChatPaceNoStreamManagement", {"BusForcedQuit", BusForcedQuit}, 120, 60, 30, 20, false},
};

void PrintTo(const BurstCase& c, std::ostream* out) { *out << c.name; }

class QuitDuringBurst : public QuitProcess, public ::testing::WithParamInterface<BurstCase> {
protected:
    void Configure(talvix::test::ProsodyOptions& options) override {
        options.offline = true;
        options.streamManagement = GetParam().streamManagement;
    }
};

}  // namespace

TEST_P(QuitDuringBurst, EveryLineTheServerTookIsStoredOrKeptForTheNextSignIn) {
    const BurstCase& c = GetParam();
    std::string answer;
    ASSERT_EQ(Ctl({"Login", "alice", "-", "0"}, &answer, "secret"), 0) << answer;
    ASSERT_NE(answer.find("result=0"), std::string::npos) << answer << m_server->Log();

    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                       m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    const std::string bare = "alice@" + m_server->Domain();
    const std::vector<std::string> lines = BurstLines("burst", c.lines, c.chars);
    auto send = [&](int i) {
        // Lines to the full address reach the stream whatever its presence says.
        const std::string to = c.streamManagement && i % 5 == 4 ? bare + "/DAXJABBER" : bare;
        bob.Send("<message type='chat' to='" + to + "'><body>" + lines[i] + "</body></message>");
    };
    for (int i = 0; i < c.sentBeforeQuit; ++i) send(i);
    ASSERT_TRUE(bob.Sync(kSlowWaitMs));
    // The rest keeps coming while the client quits.
    std::thread rest([&] {
        for (int i = c.sentBeforeQuit; i < c.lines; ++i) {
            send(i);
            if (c.perSecond > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1000 / c.perSecond));
        }
    });
    const bool quitAsked = c.way.quit(*this, m_client->Pid());
    rest.join();
    ASSERT_TRUE(quitAsked);
    ASSERT_TRUE(bob.Sync(kSlowWaitMs)) << "the server did not take every line";
    ASSERT_TRUE(EndsCleanly());

    // The next sign-in: the server hands over what it kept.
    BareXmppClient next("alice", m_server->Domain(), "secret", "next", "127.0.0.1", m_server->Port(),
                        m_server->CaFile());
    ASSERT_TRUE(next.SignIn(kSlowWaitMs));
    ASSERT_TRUE(next.Sync(kSlowWaitMs));
    const std::multiset<std::string> stored = StoredBodies(m_home);
    std::multiset<std::string> kept;
    for (const std::string& xml : next.Messages()) kept.insert(BodyOf(xml));
    std::vector<int> missing;
    for (int i = 0; i < c.lines; ++i)
        if (!stored.count(lines[i]) && !kept.count(lines[i])) missing.push_back(i);
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << c.lines << " lines lost (" << stored.size()
                                 << " stored, " << kept.size() << " kept by the server), first: line "
                                 << missing.front() << "\n"
                                 << m_client->Output();
}

INSTANTIATE_TEST_SUITE_P(Cases, QuitDuringBurst, ::testing::ValuesIn(kBurstCases),
                         [](const ::testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.name); });
class QuitWhilePresenceFlips : public QuitProcess, public ::testing::WithParamInterface<QuitWay> {};

// Bob switches between available and away 50 times a second at alice's
// client, before and during the quit: the notices it makes (and those
// waiting their turn) do not keep the client from ending.
TEST_P(QuitWhilePresenceFlips, TheClientEndsCleanly) {
    std::string answer;
    ASSERT_EQ(Ctl({"Login", "alice", "-", "0"}, &answer, "secret"), 0) << answer;
    ASSERT_NE(answer.find("result=0"), std::string::npos) << answer << m_server->Log();
    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                       m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    std::atomic<bool> stop{false};
    std::atomic<int> flips{0};
    std::thread flipper([&] {
        const std::string to = "<presence to='alice@" + m_server->Domain() + "'";
        for (int i = 0; !stop; ++i) {
            bob.Send(i % 2 ? to + "><show>away</show></presence>" : to + "/>");
            ++flips;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // Some seconds of it first: notices are open and others wait.
    const bool flipped = PumpUntil([&] { return flips >= 150; }, kSlowWaitMs);
    const bool asked = flipped && GetParam().quit(*this, m_client->Pid());
    const ::testing::AssertionResult ended = asked ? EndsCleanly() : ::testing::AssertionFailure() << "no quit";
    stop = true;
    flipper.join();
    EXPECT_TRUE(ended);
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitWhilePresenceFlips, ::testing::ValuesIn(kQuitWaysWithoutQuestion),
                         [](const ::testing::TestParamInfo<QuitWay>& info) { return std::string(info.param.name); });

namespace {

std::string Repeated(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

/// One shape a colleague's line can take that costs a layout by its
/// structure: the stanza's payload (rich text inside a paragraph, or a plain
/// body), each under the server's stanza bound.
struct HostileShape {
    const char* name;
    bool rich;
    std::string payload;
    // The chat is open when it arrives; else its toaster announces it, and
    // the chat is opened on the records after it is stored.
    bool chatOpen = true;
    // Lines of it bob sends, one after the other.
    int lines = 1;
};

std::string Fixture(const char* name) { return talvix::test::BidiFixture(TALVIX_BIDI_FIXTURES, name); }

std::string Faces(int count) {
    std::string runs;
    for (int i = 0; i < count; ++i) runs += "<text fontface=\"Face " + std::to_string(i) + "\">x</text>";
    return runs;
}

void PrintTo(const HostileShape& s, std::ostream* out) { *out << s.name; }

const HostileShape kHostileShapes[] = {
    {"RichLineEnds", true, "<text>" + Repeated("a\n", 120000) + "</text>"},
    {"RichCluster", true, "<text>a" + Repeated("\xCC\x81", 110000) + "</text>"},
    {"PlainParagraphs", false, Repeated("a\n", 120000)},
    {"PlainWord", false, std::string(240000, 'w')},
    // Deep mixes of direction controls killed the process inside fribidi.
    {"PlainBidiInToaster", false, Fixture("bidi-isolates-190.txt"), false},
    {"PlainBidiInChat", false, Fixture("bidi-isolates-929.txt")},
    {"RichBidiInChatOpenedAfter", true, "<text>" + Fixture("bidi-isolates-929.txt") + "</text>", false},
    {"RichFaces", true, Faces(4500)},
    // Marks parted by invisible characters: each mark a cluster of its own to
    // Pango, one run to HarfBuzz, which looks back over all of them.
    {"PlainHebrewMarksPartedByZeroWidthSpaces", false, "\u05D0" + Repeated("\u05B8\u200B", 4000), true, 30},
    {"PlainLatinMarksPartedByWordJoiners", false, "a" + Repeated("\u0301\u2060", 4000), true, 30},
    {"PlainArabicMarksPartedBySoftHyphens", false, "\u0628" + Repeated("\u064E\u00AD", 4000), true, 30},
};

/// Escapes the XML markup characters of `text`.
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

class QuitAfterHostileShape : public QuitProcess, public ::testing::WithParamInterface<HostileShape> {};

}  // namespace

// A line whose layout would cost by its structure (line ends, one long
// cluster, paragraphs, one unbroken word) in the open chat window: the
// client answers right after it is stored, and a Quit then ends it within 5 s.
TEST_P(QuitAfterHostileShape, TheClientAnswersAndQuitEndsItWithinFiveSeconds) {
    const HostileShape& shape = GetParam();
    std::string answer;
    ASSERT_EQ(Ctl({"Login", "alice", "-", "0"}, &answer, "secret"), 0) << answer;
    ASSERT_NE(answer.find("result=0"), std::string::npos) << answer << m_server->Log();
    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                       m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    std::string opened;
    if (shape.chatOpen)
        ASSERT_EQ(Ctl({"OpenChat", "<rooms><room type='1' id='bob'/></rooms>"}, &opened), 0) << opened;

    const std::string words = std::string("shape ") + shape.name;
    std::string stanza = "<message type='chat' to='alice@" + m_server->Domain() + "'>";
    if (shape.rich) {
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
                                "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph>" +
                                shape.payload + "</paragraph></paragraphlayout></richtext>";
        stanza += "<body>" + words + "</body><richtext xmlns='urn:talvix:richtext'>" + Escaped(xml) + "</richtext>";
    } else {
        stanza += "<body>" + shape.payload + "</body>";
    }
    for (int line = 0; line < shape.lines; ++line) bob.Send(stanza + "</message>");
    ASSERT_TRUE(bob.Sync(kSlowWaitMs));
    const std::string stored = shape.rich ? words : shape.payload;
    const size_t lines = static_cast<size_t>(shape.lines);
    ASSERT_TRUE(PumpUntil([&] { return StoredBodies(m_home).count(stored) >= lines; }, kSlowWaitMs));
    if (!shape.chatOpen)
        ASSERT_EQ(Ctl({"OpenChat", "<rooms><room type='1' id='bob'/></rooms>"}, &opened), 0) << opened;
    // Its window lays it out after it is stored: the client answers right after.
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(Ctl({"IsLoggedIn"}), 0);
    const auto answeredMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count();
    EXPECT_LT(answeredMs, 5000 * talvix::test::kStallLimitScale);

    ASSERT_TRUE(BusForcedQuit(*this, m_client->Pid()));
    EXPECT_TRUE(m_client->Wait(5000 * talvix::test::kStallLimitScale)) << "still running 5 s after Quit";
    EXPECT_TRUE(EndsCleanly());
}

INSTANTIATE_TEST_SUITE_P(Shapes, QuitAfterHostileShape, ::testing::ValuesIn(kHostileShapes),
                         [](const ::testing::TestParamInfo<HostileShape>& info) { return std::string(info.param.name); });
