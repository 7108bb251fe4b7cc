// The real client in a room of the suite's prosody, away while a colleague
// writes there: after it quit, was killed, or lost its network, with its
// clock ahead of the server's, behind it or stepped while it runs, after a
// colleague's line that claims a far-future time, in a room that keeps no
// history or no archive, that ended and was made anew while the client was
// away, or whose archive keeps fewer lines than the absence wrote. When it
// is back every line written meanwhile (that the room still has) is stored
// once, and again after a second absence: asked of the room's archive by
// its ids, or of its history by the server's clock; a room that cannot show
// it gave every line says so.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

#include "ChatConfig.h"
#include "bare_xmpp_client.h"
#include "child_clock.h"
#include "quit_process_fixture.h"
#include "tcp_relay.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;
using namespace talvix::test::quit;

namespace {

constexpr const char* kRoom = "group_catchup@conference.localhost";
constexpr int kAwayLines = 50;
/// What the client says in a room that could not show it gave every line.
constexpr const char* kMayBeMissing = "not proven whole";

enum class Away { Quit, Kill, NetworkDrop };

struct CatchUpCase {
    const char* name;
    bool roomArchives;      // the room keeps its archive (XEP-0313)
    bool historyOff;        // the room's owner set its history to nothing
    const char* clock;      // the client's clock against the server's (libfaketime), "" the same
    bool futureDelay;       // a colleague's line before the absence claims a far-future time
    Away away;
    const char* stepTo = "";  // the client's clock is stepped to this once it signed in ("" never)
    bool roomEnds = false;    // its last member leaves while the client is away: it ends, and is made anew
    int archiveLimit = 0;     // the rooms' archives keep about this many lines (0: all)
    int awayLines = kAwayLines;  // written during the first absence
};

const CatchUpCase kCases[] = {
    {"LinesWhileAway", true, false, "", false, Away::Quit},
    {"KilledWhileAway", true, false, "", false, Away::Kill},
    {"HistoryOff", true, true, "", false, Away::Quit},
    {"NetworkDrop", true, false, "", false, Away::NetworkDrop},
    {"NetworkDropNoArchive", false, false, "", false, Away::NetworkDrop},
    {"ClockAheadNoArchive", false, false, "+300", false, Away::Quit},
    {"ClockBehindNoArchive", false, false, "-300", false, Away::Quit},
    {"ClockAheadArchived", true, false, "+300", false, Away::Kill},
    {"FarFutureDelayNoArchive", false, false, "", true, Away::Quit},
    // Slow by ten minutes at the sign-in, then set right (a time service, a resume from sleep).
    {"ClockSteppedNoArchive", false, false, "-600", false, Away::Quit, "+0"},
    {"ClockSteppedArchived", true, false, "-600", false, Away::Kill, "+0"},
    {"RoomMadeAnew", true, false, "", false, Away::Quit, "", true},
    {"RoomMadeAnewKilled", true, false, "", false, Away::Kill, "", true},
    // The archive keeps about 100 of the 150 lines: those it keeps come, and the room says some may be missing.
    {"ArchiveSmallerThanAbsence", true, false, "", false, Away::Quit, "", false, 100, 150},
};
void PrintTo(const CatchUpCase& c, std::ostream* out) { *out << c.name; }

class RoomCatchUpProcess : public QuitProcess, public ::testing::WithParamInterface<CatchUpCase> {
protected:
    void Configure(talvix::test::ProsodyOptions& options) override {
        options.offline = true;
        options.streamManagement = true;
        options.archive = true;
        options.roomArchiveLimit = GetParam().archiveLimit;
    }

    void TearDown() override {
        QuitProcess::TearDown();
        if (!m_clockFile.empty()) std::remove(m_clockFile.c_str());
    }

    ::testing::AssertionResult SignIn() {
        std::string answer;
        if (Ctl({"Login", "alice", "-", "0"}, &answer, "secret") != 0 || answer.find("result=0") == std::string::npos)
            return ::testing::AssertionFailure() << "sign-in: " << answer << m_server->Log();
        return ::testing::AssertionSuccess();
    }

    /// Starts the client again with the row's clock; the programs the test
    /// starts afterwards keep the real one. A clock the row steps is read
    /// from a file at each look (FAKETIME_TIMESTAMP_FILE), which the step
    /// rewrites while the client runs.
    ::testing::AssertionResult RestartClient() {
        const CatchUpCase& c = GetParam();
        std::optional<talvix::test::ChildClock> clock;
        if (*c.stepTo) {
            if (m_clockFile.empty()) {
                m_clockFile = m_home + "-clock";
                SetClock(c.clock);
            }
            clock.emplace(FAKETIME_LIBRARY, talvix::test::ClockFile{m_clockFile});
        } else if (*c.clock) {
            clock.emplace(FAKETIME_LIBRARY, c.clock);
        }
        return StartClient();
    }

    /// The clock the client reads from now on (libfaketime's form: "-600", "+0").
    void SetClock(const std::string& clock) {
        const std::string fresh = m_clockFile + ".new";
        std::ofstream(fresh) << clock << "\n";
        std::rename(fresh.c_str(), m_clockFile.c_str());
    }

    /// Whether bob sees alice in the room (`in`) or gone from it, from now on.
    bool BobSeesAlice(BareXmppClient& bob, bool in) {
        const std::string who = std::string(kRoom) + "/alice";
        return !bob.WaitForPresence(
                       [&](const std::string& p) {
                           return p.find(who) != std::string::npos && (p.find("unavailable") == std::string::npos) == in;
                       },
                       2 * kSlowWaitMs)
                    .empty();
    }

    bool StoredOnce(const std::string& body) {
        return PumpUntil([&] { return StoredBodies(m_home).count(body) > 0; }, 4 * kSlowWaitMs);
    }

    std::string m_clockFile;
};

}  // namespace

TEST_P(RoomCatchUpProcess, EveryLineWrittenWhileAwayIsStoredOnce) {
    const CatchUpCase& c = GetParam();
    // The client reaches the server through a relay the test can cut.
    TcpRelay relay(m_server->Port());
    ASSERT_NE(relay.Port(), 0);
    if (c.away == Away::NetworkDrop) SetConfig_ServerPort(wxString::Format("%d", relay.Port()));
    if (c.away == Away::NetworkDrop || *c.clock) {
        ASSERT_EQ(Ctl({"Quit", "1"}), 0);
        ASSERT_TRUE(EndsCleanly());
        ASSERT_TRUE(RestartClient());
    }

    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(), m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    const std::string room = kRoom;
    const auto bobEnters = [&] {
        bob.ClearPresences();
        bob.Send("<presence to='" + room + "/bob'><x xmlns='http://jabber.org/protocol/muc'/></presence>");
        return !bob.WaitForPresence([&](const std::string& p) { return p.find(room + "/bob") != std::string::npos; },
                                    kSlowWaitMs)
                    .empty();
    };
    ASSERT_TRUE(bobEnters());
    if (!c.roomArchives || c.historyOff) {
        bob.Send("<iq type='set' id='config' to='" + room +
                 "'><query xmlns='http://jabber.org/protocol/muc#owner'><x xmlns='jabber:x:data' type='submit'>"
                 "<field var='FORM_TYPE'><value>http://jabber.org/protocol/muc#roomconfig</value></field>" +
                 std::string(c.roomArchives ? "" : "<field var='muc#roomconfig_enablearchiving'><value>0</value></field>") +
                 std::string(c.historyOff ? "<field var='muc#roomconfig_historylength'><value>0</value></field>" : "") +
                 "</x></query></iq>");
        const std::string answer =
            bob.WaitForIq([](const std::string& iq) { return iq.find("config") != std::string::npos; }, kSlowWaitMs);
        ASSERT_NE(answer.find("result"), std::string::npos) << answer;
    }

    ASSERT_TRUE(SignIn());
    std::string opened;
    ASSERT_EQ(Ctl({"OpenChat", "<rooms><room type='3' id='catchup'/></rooms>"}, &opened), 0) << opened;
    ASSERT_TRUE(BobSeesAlice(bob, true)) << m_client->Output();
    // The offset to the server's clock is learnt; the desktop's clock is set right afterwards.
    if (*c.stepTo) SetClock(c.stepTo);

    const auto say = [&](const std::string& body, const std::string& extra = "") {
        bob.Send("<message type='groupchat' to='" + room + "' id='1'><body>" + body + "</body>" + extra + "</message>");
    };
    // Lines before the absence, each with the id bob's client gives every line.
    if (c.futureDelay) say("a line from the future", "<delay xmlns='urn:xmpp:delay' stamp='2099-01-01T00:00:00Z'/>");
    say("before the absence");
    ASSERT_TRUE(StoredOnce("before the absence")) << m_client->Output();

    for (int absence = 1; absence <= 2; ++absence) {
        SCOPED_TRACE("absence " + std::to_string(absence));
        bob.ClearPresences();
        switch (c.away) {
            case Away::Quit:
                ASSERT_EQ(Ctl({"Quit", "1"}), 0);
                ASSERT_TRUE(EndsCleanly());
                break;
            case Away::Kill:
                ASSERT_EQ(::kill(m_client->Pid(), SIGKILL), 0);
                ASSERT_TRUE(m_client->Wait(kSlowWaitMs));
                break;
            case Away::NetworkDrop:
                relay.Cut();
                break;
        }
        ASSERT_TRUE(BobSeesAlice(bob, false)) << m_server->Log();
        if (c.roomEnds) {
            // Its last member leaves: the room ends with its archive, and bob's return makes it anew.
            bob.ClearPresences();
            bob.Send("<presence to='" + room + "/bob' type='unavailable'/>");
            ASSERT_FALSE(bob.WaitForPresence(
                                [&](const std::string& p) {
                                    return p.find(room + "/bob") != std::string::npos &&
                                           p.find("unavailable") != std::string::npos;
                                },
                                kSlowWaitMs)
                             .empty());
            ASSERT_TRUE(bobEnters());
        }
        const int count = absence == 1 ? c.awayLines : kAwayLines;
        const std::vector<std::string> lines =
            BurstLines(absence == 1 ? "written while away" : "written during the second absence", count, 40);
        for (const std::string& line : lines) say(line);
        ASSERT_TRUE(bob.Sync(kSlowWaitMs));

        bob.ClearPresences();
        if (c.away == Away::NetworkDrop) {
            // Back without a word from the user: the client signs in and enters the room again by itself.
            relay.Restore();
        } else {
            // The next start enters the rooms the user was in, unasked.
            ASSERT_TRUE(RestartClient());
            ASSERT_TRUE(SignIn());
        }
        ASSERT_TRUE(BobSeesAlice(bob, true)) << m_client->Output();
        const std::string last = "the last line after absence " + std::to_string(absence);
        say(last);
        ASSERT_TRUE(StoredOnce(last)) << StoredBodies(m_home).size() << " lines stored\n" << m_client->Output();

        // An archive that keeps fewer lines than were written keeps the newest (less the hundredth it frees).
        const int beyondArchive = absence == 1 && c.archiveLimit > 0 ? count - (c.archiveLimit - 1) : 0;
        std::map<std::string, int> times;
        std::vector<int> missing, twice;
        const auto count_ = [&] {
            times.clear();
            missing.clear();
            twice.clear();
            for (const std::string& body : StoredBodies(m_home)) ++times[body];
            for (int i = 0; i < count; ++i) {
                const int n = times.count(lines[i]) ? times[lines[i]] : 0;
                if (n == 0) missing.push_back(i);
                if (n > 1) twice.push_back(i);
            }
            return missing.empty() || missing.back() < beyondArchive;
        };
        // The catch-up goes on beside the room's live lines (another way takes a few more answers).
        PumpUntil(count_, 4 * kSlowWaitMs);
        count_();
        EXPECT_TRUE(missing.empty() || missing.back() < beyondArchive)
            << missing.size() << " of " << count << " lines written while away lost, last: "
            << (missing.empty() ? -1 : missing.back()) << "\n"
            << m_client->Output();
        EXPECT_TRUE(twice.empty()) << twice.size() << " lines written while away stored more than once";
        EXPECT_EQ(times[last], 1);
        // Where the room gives no proof, what came before may be stored again; never lost.
        EXPECT_GE(times["before the absence"], 1);
        if (c.roomArchives) EXPECT_EQ(times["before the absence"], 1);
        if (absence == 1 && (c.roomEnds || c.archiveLimit > 0)) {
            // The archive no longer knew the mark: the room says lines may be missing.
            EXPECT_TRUE(PumpUntil([&] { return m_client->Output().find(kMayBeMissing) != std::string::npos; },
                                  kSlowWaitMs))
                << m_client->Output();
        }
        if (c.roomArchives && !c.roomEnds && !(absence == 1 && c.archiveLimit > 0)) {
            EXPECT_EQ(m_client->Output().find(kMayBeMissing), std::string::npos) << m_client->Output();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomCatchUpProcess, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CatchUpCase>& info) { return std::string(info.param.name); });
