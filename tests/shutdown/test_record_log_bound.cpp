// The message records' log folds while the real client runs and when it
// quits: over three sessions, each with a colleague's burst of lines and
// thousands of room invitations held beyond the tips, the log stays under
// a bound, and each quit leaves it empty.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <wx/arrstr.h>
#include <wx/dir.h>

#include "bare_xmpp_client.h"
#include "quit_process_fixture.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;
using namespace talvix::test::quit;

namespace {

constexpr int kSessions = 3;
constexpr int kLinesPerSession = 10000;
constexpr int kRequests = 20000;  // over all sessions
/// Far beyond what one checkpoint's 4 MB and the longest burst's batch leave in the log.
constexpr long long kLogBound = 16LL << 20;

/// The size of the records' log under `home`; 0 when there is none.
long long LogBytes(const std::string& home) {
    wxArrayString stores;
    wxDir::GetAllFiles(home, &stores, "Msg.db-wal");
    long long bytes = 0;
    for (const wxString& path : stores) {
        struct stat st {};
        if (::stat(path.fn_str(), &st) == 0) bytes += st.st_size;
    }
    return bytes;
}

/// Records of `kind` (a MessageRecordKind) stored under `home`.
int StoredRecords(const std::string& home, int kind) {
    int count = 0;
    wxArrayString stores;
    wxDir::GetAllFiles(home, &stores, "Msg.db");
    for (const wxString& path : stores) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 1000);
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM records WHERE kind = ?", -1, &query, nullptr) ==
                SQLITE_OK) {
                sqlite3_bind_int(query, 1, kind);
                if (sqlite3_step(query) == SQLITE_ROW) count += sqlite3_column_int(query, 0);
            }
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
    }
    return count;
}

/// Whether one of the newest records under `home` has this body: a short
/// read, so the test's own reads seldom hold the log while it is cut.
bool StoredLately(const std::string& home, const std::string& body) {
    bool found = false;
    wxArrayString stores;
    wxDir::GetAllFiles(home, &stores, "Msg.db");
    for (const wxString& path : stores) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 1000);
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM (SELECT body FROM records ORDER BY id DESC LIMIT 100)"
                                       " WHERE body = ?", -1, &query, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(query, 1, body.c_str(), -1, SQLITE_TRANSIENT);
                found = found || (sqlite3_step(query) == SQLITE_ROW && sqlite3_column_int(query, 0) > 0);
            }
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
    }
    return found;
}

constexpr int kRecordChat = 0;
constexpr int kRecordRequest = 5;

class RecordLog : public QuitProcess {
protected:
    ::testing::AssertionResult SignIn() {
        std::string answer;
        if (Ctl({"Login", "alice", "-", "0"}, &answer, "secret") != 0 || answer.find("result=0") == std::string::npos)
            return ::testing::AssertionFailure() << "sign-in: " << answer << m_server->Log();
        return ::testing::AssertionSuccess();
    }
};

}  // namespace

TEST_F(RecordLog, StaysBoundedOverSessionsOfLinesAndHeldRequestsAndIsEmptyAfterEachQuit) {
    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                       m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    const std::string alice = "alice@" + m_server->Domain() + "/DAXJABBER";
    long long largest = 0;
    int invitation = 0;
    for (int session = 0; session < kSessions; ++session) {
        SCOPED_TRACE("session " + std::to_string(session + 1));
        if (session > 0) {
            ASSERT_TRUE(StartClient());
        }
        ASSERT_TRUE(SignIn());

        // Invitations into distinct rooms first (beyond the few tips that
        // may wait, each is held in the records), then lines, then a last
        // line: once it is stored, all before it was handled.
        const int invitations = kRequests * (session + 1) / kSessions - invitation;
        for (int i = 0; i < invitations; ++i, ++invitation)
            bob.Send("<message to='" + alice + "'><x xmlns='jabber:x:conference' jid='room" +
                     std::to_string(invitation) + "@conference." + m_server->Domain() + "' reason='meet " +
                     std::to_string(invitation) + "'/></message>");
        const std::vector<std::string> lines = BurstLines("session " + std::to_string(session), kLinesPerSession, 60);
        for (int i = 0; i < kLinesPerSession; ++i)
            bob.Send("<message type='chat' id='s" + std::to_string(session) + "-" + std::to_string(i) + "' to='" +
                     alice + "'><body>" + lines[i] + "</body></message>");
        const std::string last = "the last line of session " + std::to_string(session);
        bob.Send("<message type='chat' id='last-" + std::to_string(session) + "' to='" + alice + "'><body>" + last +
                 "</body></message>");
        ASSERT_TRUE(PumpUntil(
            [&] {
                largest = std::max(largest, LogBytes(m_home));
                return StoredLately(m_home, last);
            },
            8 * kSlowWaitMs))
            << StoredRecords(m_home, kRecordChat) << " lines stored\n"
            << m_client->Output();
        EXPECT_LT(largest, kLogBound) << "the log grew to " << largest << " bytes";

        ASSERT_EQ(Ctl({"Quit", "1"}), 0);
        ASSERT_TRUE(EndsCleanly());
        EXPECT_EQ(LogBytes(m_home), 0) << "the quit left the log unfolded";
    }
    EXPECT_EQ(StoredRecords(m_home, kRecordChat), kSessions * (kLinesPerSession + 1));
    // All but those whose tips were up at a quit (a sender has three at most) wait in the records.
    EXPECT_GE(StoredRecords(m_home, kRecordRequest), kRequests - 3 * kSessions);
    EXPECT_LT(largest, kLogBound);
    RecordProperty("largest_log_bytes", std::to_string(largest));
}
