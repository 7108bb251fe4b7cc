// The real client away from a room of the suite's prosody while a colleague
// writes 20,000 lines there: at the next start they all come from the room's
// archive, page by page at the server's own page size (prosody's 50, not
// the 250 asked) until the archive says it is done, each stored once, while
// the room's live lines keep coming.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bare_xmpp_client.h"
#include "quit_process_fixture.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;
using namespace talvix::test::quit;

namespace {

constexpr const char* kRoom = "group_long@conference.localhost";
constexpr int kAwayLines = 20000;

class LongAbsence : public QuitProcess {
protected:
    void Configure(talvix::test::ProsodyOptions& options) override {
        options.offline = true;
        options.streamManagement = true;
        options.roomArchiveInMemory = true;
    }

    ::testing::AssertionResult SignIn() {
        std::string answer;
        if (Ctl({"Login", "alice", "-", "0"}, &answer, "secret") != 0 || answer.find("result=0") == std::string::npos)
            return ::testing::AssertionFailure() << "sign-in: " << answer << m_server->Log();
        return ::testing::AssertionSuccess();
    }

    /// Incoming records whose body starts with `prefix`, counted by the store (cheap to ask often).
    int CountStartingWith(const std::string& prefix) const {
        int n = 0;
        wxArrayString stores;
        wxDir::GetAllFiles(m_home, &stores, "Msg.db");
        for (const wxString& path : stores) {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
                sqlite3_busy_timeout(db, 1000);
                sqlite3_stmt* query = nullptr;
                if (sqlite3_prepare_v2(db, "SELECT count(*) FROM records WHERE outgoing = 0 AND substr(body, 1, ?) = ?",
                                       -1, &query, nullptr) == SQLITE_OK) {
                    sqlite3_bind_int(query, 1, static_cast<int>(prefix.size()));
                    sqlite3_bind_text(query, 2, prefix.c_str(), -1, SQLITE_TRANSIENT);
                    if (sqlite3_step(query) == SQLITE_ROW) n += sqlite3_column_int(query, 0);
                }
                sqlite3_finalize(query);
            }
            sqlite3_close(db);
        }
        return n;
    }
};

}  // namespace

TEST_F(LongAbsence, TwentyThousandLinesWrittenWhileAwayAreStoredOnce) {
    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(), m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    const std::string room = kRoom;
    bob.Send("<presence to='" + room + "/bob'><x xmlns='http://jabber.org/protocol/muc'/></presence>");
    ASSERT_FALSE(bob.WaitForPresence([&](const std::string& p) { return p.find(room + "/bob") != std::string::npos; },
                                     kSlowWaitMs)
                     .empty());
    const auto aliceIs = [&](bool in) {
        return !bob.WaitForPresence(
                       [&](const std::string& p) {
                           return p.find(room + "/alice") != std::string::npos &&
                                  (p.find("unavailable") == std::string::npos) == in;
                       },
                       2 * kSlowWaitMs)
                    .empty();
    };
    const auto say = [&](const std::string& body) {
        bob.Send("<message type='groupchat' to='" + room + "'><body>" + body + "</body></message>");
    };
    ASSERT_TRUE(SignIn());
    std::string opened;
    ASSERT_EQ(Ctl({"OpenChat", "<rooms><room type='3' id='long'/></rooms>"}, &opened), 0) << opened;
    ASSERT_TRUE(aliceIs(true)) << m_client->Output();
    say("before the absence");
    ASSERT_TRUE(PumpUntil([&] { return StoredBodies(m_home).count("before the absence") > 0; }, 4 * kSlowWaitMs));

    bob.ClearPresences();
    ASSERT_EQ(Ctl({"Quit", "1"}), 0);
    ASSERT_TRUE(EndsCleanly());
    ASSERT_TRUE(aliceIs(false));
    const std::vector<std::string> lines = BurstLines("long absence", kAwayLines, 40);
    for (const std::string& line : lines) say(line);
    ASSERT_TRUE(bob.Sync(4 * kSlowWaitMs));

    bob.ClearPresences();
    ASSERT_TRUE(StartClient());
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(aliceIs(true)) << m_client->Output();
    // Live lines while the archive's pages come: stored as they come, and the pages go on.
    say("live while paging");
    // Waits while lines keep coming: a stall ends it, not the length of the catch-up.
    int seen = -1;
    while (true) {
        const int now = CountStartingWith("long absence");
        if (now >= kAwayLines || now == seen) break;
        seen = now;
        PumpUntil([&] { return CountStartingWith("long absence") != seen; }, 2 * kSlowWaitMs);
    }

    std::map<std::string, int> times;
    for (const std::string& body : StoredBodies(m_home)) ++times[body];
    std::vector<int> missing, twice;
    for (int i = 0; i < kAwayLines; ++i) {
        const int n = times.count(lines[i]) ? times[lines[i]] : 0;
        if (n == 0) missing.push_back(i);
        if (n > 1) twice.push_back(i);
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << kAwayLines << " lines lost, first: "
                                 << (missing.empty() ? -1 : missing.front()) << "\n"
                                 << m_client->Output().substr(0, 20000);
    EXPECT_TRUE(twice.empty()) << twice.size() << " lines stored more than once";
    EXPECT_EQ(times["before the absence"], 1);
    EXPECT_EQ(times["live while paging"], 1);
    EXPECT_EQ(m_client->Output().find("not proven whole"), std::string::npos);
}
