// The real client killed (SIGKILL) at random moments while a colleague's
// lines come in, with stream management on: in a burst, and while the
// sign-in hands over what the server kept while the user was away. After the
// next sign-in every line is stored, none twice. The server is told of a
// line only once its record is on the disk, so a kill leaves every unstored
// line with it; a line stored but not yet acknowledged comes once more and
// is recognised: by its sender's id, and where a sender gives none, by the
// id the user's server archived it under.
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

class KillDuringLines : public QuitProcess, public ::testing::WithParamInterface<KillCase> {
protected:
    void Configure(talvix::test::ProsodyOptions& options) override {
        options.offline = true;
        options.streamManagement = true;
        options.archive = !GetParam().ids;
    }

    ::testing::AssertionResult SignIn() {
        std::string answer;
        if (Ctl({"Login", "alice", "-", "0"}, &answer, "secret") != 0 || answer.find("result=0") == std::string::npos)
            return ::testing::AssertionFailure() << "sign-in: " << answer << m_server->Log();
        return ::testing::AssertionSuccess();
    }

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
