// The real client killed (SIGKILL) at random moments while a colleague's
// lines come in, with stream management on: in a burst, and while the
// sign-in hands over what the server kept while the user was away. After the
// next sign-in every line is stored, none twice. The server is told of a
// line only once its record is on the disk, so a kill leaves every unstored
// line with it; a line stored but not yet acknowledged comes once more and
// is recognised by the id the user's server archived it under, whether its
// sender gave an id or not (a sender's id alone proves nothing).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

#include "bare_xmpp_client.h"
#include "quit_process_fixture.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;
using namespace talvix::test::quit;

namespace {

constexpr int kKills = 10;
/// Kills while the sign-in hands over what was kept: each starts the handing over again.
constexpr int kSignInKills = 4;

/// Incoming records in the stores under `home` (those a kill left included).
int StoredCount(const std::string& home) {
    int count = 0;
    wxArrayString stores;
    wxDir::GetAllFiles(home, &stores, "Msg.db");
    for (const wxString& path : stores) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 1000);
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM records WHERE outgoing = 0", -1, &query, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(query) == SQLITE_ROW)
                count += sqlite3_column_int(query, 0);
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
    }
    return count;
}

struct KillCase {
    const char* name;
    int lines;
    size_t chars;  // of each line
    /// The colleague's lines carry ids, as clients send them (this one's
    /// too); without, the server's archive gives each one.
    bool ids;
};

const KillCase kKillCases[] = {
    {"ShortLines", 20000, 40, true},
    {"LongLines", 2000, 19000, true},
    {"ShortLinesWithoutIds", 20000, 40, false},
};

/// Lines kept for the user while away, handed over at the sign-in.
const KillCase kDeliveryCases[] = {
    {"WithIds", 10000, 40, true},
    {"WithoutIds", 10000, 40, false},
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

/// Alice's client process with stream management and offline storage on the server.
class KillSignedIn : public QuitProcess {
protected:
    void Configure(talvix::test::ProsodyOptions& options) override {
        options.offline = true;
        options.streamManagement = true;
        options.archive = UsesArchive();
        // A room's archive read whole from a file for each page costs the
        // server seconds a page at 3,000 lines under load: kept in memory.
        options.roomArchiveInMemory = true;
    }
    /// Whether the server archives each user's messages (its ids tell repeats of lines without ids).
    virtual bool UsesArchive() const { return false; }

    ::testing::AssertionResult SignIn() {
        std::string answer;
        if (Ctl({"Login", "alice", "-", "0"}, &answer, "secret") != 0 || answer.find("result=0") == std::string::npos)
            return ::testing::AssertionFailure() << "sign-in: " << answer << m_server->Log();
        return ::testing::AssertionSuccess();
    }
};

/// A colleague's lines to alice, with ids or without, while the client is killed.
class KillDuringLines : public KillSignedIn, public ::testing::WithParamInterface<KillCase> {
protected:
    /// The server gives each line its id: the only proof a line handed over
    /// again after a kill is one stored before (a sender's id is not).
    bool UsesArchive() const override { return true; }

    /// Line `i` from `bob`, every fifth to alice's full address (which
    /// reaches the stream whatever its presence says), with an id or without.
    void Send(BareXmppClient& bob, int i, const std::string& body) const {
        const std::string bare = "alice@" + m_server->Domain();
        const std::string to = i % 5 == 4 ? bare + "/DAXJABBER" : bare;
        const std::string id = GetParam().ids ? " id='line-" + std::to_string(i) + "'" : "";
        bob.Send("<message type='chat'" + id + " to='" + to + "'><body>" + body + "</body></message>");
    }

    /// Kills the client `kills` times, each once a random share of the lines
    /// still unstored is stored and a random moment after (within a batch,
    /// after its commit, or between), starting it and signing in again.
    void KillWhileStoring(int lines, int kills, std::mt19937& random) {
        for (int kill = 0; kill < kills; ++kill) {
            const int stored = StoredCount(m_home);
            const int share = std::max(1, 2 * (lines - stored) / (kills - kill + 1));
            const int target = stored + std::uniform_int_distribution<int>(1, share)(random);
            PumpUntil([&] { return StoredCount(m_home) >= std::min(target, lines); }, kSlowWaitMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 40)(random)));
            ASSERT_EQ(::kill(m_client->Pid(), SIGKILL), 0);
            ASSERT_TRUE(m_client->Wait(kSlowWaitMs));
            ASSERT_TRUE(StartClient());
            ASSERT_TRUE(SignIn());
        }
    }

    /// Sends a last line after all the others and waits until it is stored
    /// (after all the server kept before it); then every line of `lines` is
    /// stored once.
    void ExpectEachStoredOnce(BareXmppClient& bob, const std::vector<std::string>& lines) {
        const std::string last = "the last line";
        Send(bob, static_cast<int>(lines.size()), last);
        ASSERT_TRUE(PumpUntil([&] { return StoredBodies(m_home).count(last) > 0; }, 4 * kSlowWaitMs))
            << StoredCount(m_home) << " of " << lines.size() + 1 << " lines stored\n"
            << m_client->Output();

        std::map<std::string, int> times;
        for (const std::string& body : StoredBodies(m_home)) ++times[body];
        std::vector<size_t> missing, twice;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int n = times.count(lines[i]) ? times[lines[i]] : 0;
            if (n == 0) missing.push_back(i);
            if (n > 1) twice.push_back(i);
        }
        EXPECT_TRUE(missing.empty()) << missing.size() << " of " << lines.size() << " lines lost, first: line "
                                     << missing.front() << "\n"
                                     << m_server->Log();
        EXPECT_TRUE(twice.empty()) << twice.size() << " lines stored more than once, first: line " << twice.front();
    }
};

using KillDuringBurst = KillDuringLines;
using KillDuringSignInDelivery = KillDuringLines;

/// The same with the lines written into a room the client is in: it rejoins
/// after each sign-in, as the user would.
class KillDuringRoomBurst : public KillSignedIn {
protected:
    static constexpr const char* kRoom = "group_burst@conference.localhost";

    /// Signs in (again) and opens the room, whose history then comes.
    ::testing::AssertionResult SignInAndRejoin() {
        if (::testing::AssertionResult signedIn = SignIn(); !signedIn) return signedIn;
        std::string opened;
        if (Ctl({"OpenChat", "<rooms><room type='3' id='burst'/></rooms>"}, &opened) != 0)
            return ::testing::AssertionFailure() << "the room did not open: " << opened;
        return ::testing::AssertionSuccess();
    }
};

}  // namespace

TEST_P(KillDuringBurst, EveryLineIsStoredOnceAfterTheNextSignIn) {
    const KillCase& c = GetParam();
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    ASSERT_TRUE(SignIn());

    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                       m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    const std::vector<std::string> lines = BurstLines("line", c.lines, c.chars);
    std::thread burst([&] {
        for (int i = 0; i < c.lines; ++i) Send(bob, i, lines[i]);
    });
    KillWhileStoring(c.lines, kKills, random);
    burst.join();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(bob.Sync(kSlowWaitMs)) << "the server did not take every line";
    ExpectEachStoredOnce(bob, lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, KillDuringBurst, ::testing::ValuesIn(kKillCases),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

// A colleague's burst into a room, the client killed three times while it
// comes: every line is stored once after the rejoins, whether it had reached
// the stream (the server bounces a room's unacknowledged lines when the
// stream ends) or came while the client was away; lines with the room's ids
// and without, as clients send them. Two more kills and rejoins store none
// of them again.
TEST_F(KillDuringRoomBurst, EveryLineIsStoredOnceAfterTheRejoinsAndNoneAgainAtTheNext) {
    constexpr int kLines = 3000;
    constexpr int kRoomKills = 3;
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::string room = kRoom;

    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                       m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    bob.Send("<presence to='" + room + "/bob'><x xmlns='http://jabber.org/protocol/muc'/></presence>");
    ASSERT_FALSE(bob.WaitForPresence([&](const std::string& p) { return p.find(room + "/bob") != std::string::npos; },
                                     kSlowWaitMs)
                     .empty());
    ASSERT_TRUE(SignInAndRejoin());
    const auto aliceIn = [&] {
        return !bob.WaitForPresence(
                       [&](const std::string& p) {
                           return p.find(room + "/alice") != std::string::npos && p.find("unavailable") == std::string::npos;
                       },
                       kSlowWaitMs)
                    .empty();
    };
    ASSERT_TRUE(aliceIn()) << m_client->Output();

    const std::vector<std::string> lines = BurstLines("room line", kLines, 40);
    // Most lines carry the writer's id; every seventh none (the room's id tells it).
    auto send = [&](int i, const std::string& body) {
        const std::string id = i % 7 == 6 ? "" : " id='r-" + std::to_string(i) + "'";
        bob.Send("<message type='groupchat' to='" + room + "'" + id + "><body>" + body + "</body></message>");
    };
    std::thread burst([&] {
        for (int i = 0; i < kLines; ++i) send(i, lines[i]);
    });
    const auto storedOnce = [&](const std::string& body) {
        return PumpUntil([&] { return StoredBodies(m_home).count(body) > 0; }, 4 * kSlowWaitMs);
    };
    const auto killAndRejoin = [&]() -> ::testing::AssertionResult {
        if (::kill(m_client->Pid(), SIGKILL) != 0 || !m_client->Wait(kSlowWaitMs))
            return ::testing::AssertionFailure() << "the kill failed";
        if (::testing::AssertionResult started = StartClient(); !started) return started;
        return SignInAndRejoin();
    };
    for (int kill = 0; kill < kRoomKills; ++kill) {
        const int stored = StoredCount(m_home);
        const int share = std::max(1, 2 * (kLines - stored) / (kRoomKills - kill + 1));
        const int target = stored + std::uniform_int_distribution<int>(1, share)(random);
        PumpUntil([&] { return StoredCount(m_home) >= std::min(target, kLines); }, kSlowWaitMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 300)(random)));
        ASSERT_TRUE(killAndRejoin());
    }
    burst.join();
    ASSERT_TRUE(bob.Sync(kSlowWaitMs)) << "the server did not take every line";
    // Written after the burst: stored after every line the room replays or sends before it.
    send(kLines, "the last line");
    ASSERT_TRUE(storedOnce("the last line")) << StoredCount(m_home) << " lines stored\n" << m_client->Output();

    const auto countTimes = [&](std::vector<int>* missing, std::vector<int>* twice) {
        std::map<std::string, int> times;
        for (const std::string& body : StoredBodies(m_home)) ++times[body];
        for (int i = 0; i < kLines; ++i) {
            const int n = times.count(lines[i]) ? times[lines[i]] : 0;
            if (n == 0) missing->push_back(i);
            if (n > 1) twice->push_back(i);
        }
        return times;
    };
    // The room's archive hands over what the kills left behind page by page,
    // beside the live lines: waited for while it goes on, not by the order of
    // the lines.
    const auto allStored = [&] {
        int stalled = -1;
        for (;;) {
            std::vector<int> lost, repeated;
            countTimes(&lost, &repeated);
            if (lost.empty() || static_cast<int>(lost.size()) == stalled) return;
            stalled = static_cast<int>(lost.size());
            const int records = StoredCount(m_home);
            PumpUntil([&] { return StoredCount(m_home) > records; }, 2 * kSlowWaitMs);
        }
    };
    allStored();
    std::vector<int> missing, twice;
    countTimes(&missing, &twice);
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << kLines << " room lines lost, first: line "
                                 << missing.front() << "\n"
                                 << m_server->Log();
    EXPECT_TRUE(twice.empty()) << twice.size() << " room lines stored more than once, first: line " << twice.front();

    // Two more rejoins: the room replays what it kept since the last stored
    // line (all of the burst is within the margin), and none is stored again.
    for (const std::string marker : {"after the first rejoin", "after the second rejoin"}) {
        ASSERT_TRUE(killAndRejoin());
        ASSERT_TRUE(aliceIn());
        send(kLines + 1, marker);
        ASSERT_TRUE(storedOnce(marker)) << m_client->Output();
        allStored();
    }
    std::vector<int> missingAfter, twiceAfter;
    const std::map<std::string, int> times = countTimes(&missingAfter, &twiceAfter);
    EXPECT_TRUE(missingAfter.empty());
    EXPECT_TRUE(twiceAfter.empty()) << twiceAfter.size() << " room lines stored again at a rejoin, first: line "
                                    << twiceAfter.front();
    EXPECT_EQ(times.at("the last line"), 1);
}

// Alice away while bob writes; each sign-in hands over what the server kept,
// and a kill comes while the client stores it.
TEST_P(KillDuringSignInDelivery, EveryLineIsStoredOnceAfterTheNextSignIn) {
    const KillCase& c = GetParam();
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                       m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    const std::vector<std::string> lines = BurstLines("kept", c.lines, c.chars);
    for (int i = 0; i < c.lines; ++i) Send(bob, i, lines[i]);
    ASSERT_TRUE(bob.Sync(kSlowWaitMs)) << "the server did not take every line";

    ASSERT_TRUE(SignIn());
    KillWhileStoring(c.lines, kSignInKills, random);
    if (HasFatalFailure()) return;
    ExpectEachStoredOnce(bob, lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, KillDuringSignInDelivery, ::testing::ValuesIn(kDeliveryCases),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });
