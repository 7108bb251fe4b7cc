// The people store: what goes in comes out, in slices, and a bad file costs nothing.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>

#include <wx/filename.h>

#include "DaxPeopleStore.h"
#include "imcore_fixture.h"
#include "wx_guards.h"

namespace {

// Writes departments and users into a store kept as an SQLite file and compares what its lookups,
// slice reads and counts give back. A test gets the store from ForFolder for a folder below its
// own temporary home. TearDown closes it before that home is destroyed. Save only queues work for
// another thread, so the tests also check that reads see what was queued before them and that
// Flush tells whether the writing succeeded. The last two tests damage or lock the file and look
// at what the store reports.
class PeopleStore : public ::testing::Test {
protected:
    void SetUp() override { m_folder = m_home.Dir() + "/users/alice"; }
    void TearDown() override { DaxPeopleStore::Close(); }
    talvix::test::TempAppHome m_home;
    wxString m_folder;
};

TEST_F(PeopleStore, TextsThatLookLikeSqlComeBackAsTheyWere) {
    DaxPeopleStore* store = DaxPeopleStore::ForFolder(m_folder);
    ASSERT_TRUE(store && store->IsOk());
    // The quotes and whole SQL statements would end a string literal or drop the table if values
    // were pasted into the SQL text, so they must come back as plain data.
    const std::vector<OrgUserRecord> users = {
        {"o'brien@x", "O'Brien", "x'); DROP TABLE users; --", "d1", "", "", "1"},
        {"zoe@x", wxString::FromUTF8("Zo\xc3\xab \"Z\""), "", "d1", "+1 555", "zoe@x", "2"},
    };
    ASSERT_TRUE(store->Save("x", {{"d1", "R&D; DELETE FROM departs", "", "1"}}, users));
    EXPECT_EQ(store->LoadDeparts("x").at(0).name, "R&D; DELETE FROM departs");
    // The record was saved as o'brien@x; asking in capitals shows that the lookup ignores case.
    const USER_SIMPLE_INFO info = store->GetUserSimpleInfo("O'BRIEN@x");
    EXPECT_EQ(info.name, "O'Brien");
    EXPECT_EQ(info.title, "x'); DROP TABLE users; --");
    EXPECT_EQ(store->GetUserSimpleInfo("zoe@x").name, wxString::FromUTF8("Zoë \"Z\""));
    EXPECT_TRUE(store->GetUserSimpleInfo("nobody@x").name.empty());
    EXPECT_TRUE(store->LoadDeparts("other").empty()) << "servers are kept apart";
}

TEST_F(PeopleStore, UsersComeInSlicesThatCoverEveryRowOnce) {
    DaxPeopleStore* store = DaxPeopleStore::ForFolder(m_folder);
    ASSERT_TRUE(store);
    std::vector<OrgUserRecord> users;
    for (int i = 0; i < 2500; ++i) users.push_back({wxString::Format("u%04d@x", i), "U", "", "d1", "", "", ""});
    ASSERT_TRUE(store->Save("x", {}, users));
    // Server y holds a user of the same JID, so a read that forgot the server would count 2501
    // rows for x or overwrite one of them.
    ASSERT_TRUE(store->Save("y", {}, {{"u0001@x", "other server", "", "d9", "", "", ""}}));
    // slices counts the non-empty ones: 2500 rows by 1000 come as 1000, 1000 and 500, and by 7 as
    // 357 full slices and one row.
    struct Case {
        int limit;
        size_t slices;
    };
    for (const Case c : {Case{1000, 3}, Case{2500, 1}, Case{7, 358}}) {
        // LoadUsers moves the cursor on by itself; a new walk has to start from 0.
        int64_t cursor = 0;
        size_t total = 0, slices = 0;
        for (;;) {
            const std::vector<OrgUserRecord> slice = store->LoadUsers("x", &cursor, c.limit);
            total += slice.size();
            if (!slice.empty()) ++slices;
            // A slice shorter than the limit marks the end. With a limit of 2500 the first slice
            // is full, so a second, empty one is needed to stop.
            if (static_cast<int>(slice.size()) < c.limit) break;
        }
        EXPECT_EQ(total, 2500u) << c.limit;
        EXPECT_EQ(slices, c.slices) << c.limit;
    }
    EXPECT_EQ(store->CountUsers("x"), 2500);
    ASSERT_TRUE(store->DeleteAll());
    EXPECT_EQ(store->CountUsers("x"), 0);
    EXPECT_EQ(store->CountUsers("y"), 0);
}

// Saves are written by the store's own thread; what a caller saved is what
// it reads back, and nothing queued is lost when the store closes.
TEST_F(PeopleStore, QueuedSavesAreSeenByEveryLaterReadAndSurviveClosing) {
    struct Case {
        const char* name;
        int saves;
        int usersPerSave;
        int distinctUsers;  // fewer than saves * usersPerSave: later records of a user win
        bool closeBeforeReading;
    };
    for (const Case c : {Case{"one save, read at once", 1, 3, 3, false}, Case{"many saves, read at once", 300, 20, 500, false},
                         Case{"many saves, closed and reopened", 300, 20, 500, true}}) {
        SCOPED_TRACE(c.name);
        DaxPeopleStore* store = DaxPeopleStore::ForFolder(m_folder);
        ASSERT_TRUE(store);
        // The cases share one folder, so rows left by the case before would otherwise be counted
        // in this one.
        ASSERT_TRUE(store->DeleteAll());
        // The rows as they must end up: each user's last record, in the order written.
        std::vector<wxString> order;
        std::map<wxString, wxString> names;
        for (int s = 0; s < c.saves; ++s) {
            std::vector<OrgUserRecord> users;
            for (int u = 0; u < c.usersPerSave; ++u) {
                // With 20 users a save and 500 in all, no user comes twice within a save, and 25
                // saves in a row write each user once; save 25 starts at user 0 again.
                const int who = (s * c.usersPerSave + u * 7) % c.distinctUsers;
                const wxString jid = wxString::Format("u%03d@x", who);
                // Saved in capitals but expected in small letters below: the store brings JIDs to
                // lower case.
                users.push_back({jid.Upper(), wxString::Format("save %d", s), "", "d1", "", "", ""});
                // A user written again moves to the end, because rows are expected in the order of
                // their last write, not their first.
                order.erase(std::remove(order.begin(), order.end(), jid), order.end());
                order.push_back(jid);
                names[jid] = users.back().name;
            }
            ASSERT_TRUE(store->Save("x", {{"d1", wxString::Format("Sales %d", s), "", "1"}}, users));
        }
        if (c.closeBeforeReading) {
            // No Flush comes before this, so closing itself must see the queue written.
            DaxPeopleStore::Close();
            store = DaxPeopleStore::ForFolder(m_folder);
            ASSERT_TRUE(store);
        }
        // The lookup of one user and the reads of the whole tree.
        EXPECT_EQ(store->GetUserSimpleInfo(order.back()).name, names[order.back()]);
        EXPECT_EQ(store->LoadDeparts("x").at(0).name, wxString::Format("Sales %d", c.saves - 1));
        int64_t cursor = 0;
        const std::vector<OrgUserRecord> rows = store->LoadUsers("x", &cursor, 100000);
        ASSERT_EQ(rows.size(), order.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].jid, order[i]) << i;
            EXPECT_EQ(rows[i].name, names[order[i]]) << i;
        }
        EXPECT_TRUE(store->Flush());
        DaxPeopleStore::Close();
    }
}

TEST_F(PeopleStore, EachLookupSeesTheUserItSavedJustBefore) {
    DaxPeopleStore* store = DaxPeopleStore::ForFolder(m_folder);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->Flush()) << "nothing queued";
    for (int i = 0; i < 200; ++i) {
        // Ten users take turns, so a stale read would show an older department: at i = 23 user3@x
        // must be in d23, not d13.
        const wxString jid = wxString::Format("user%d@x", i % 10);
        const wxString depart = wxString::Format("d%d", i);
        ASSERT_TRUE(store->Save("x", {}, {{jid, "U", "", depart, "", "", ""}}));
        ASSERT_EQ(store->GetUserSimpleInfo(jid).depart, depart) << i;
    }
    EXPECT_TRUE(store->Flush());
    EXPECT_TRUE(store->Flush()) << "nothing queued";
}

// Another program holds the file or has broken it: the write is logged and
// lost alone, and the next one, after the fault is gone, is stored.
TEST_F(PeopleStore, AWriteThatFailsIsLoggedAndTheNextOneWorksOnceFixed) {
    struct Fault {
        const char* name;
        const char* breakSql;
        const char* mendSql;  // null: the store's own set-up makes what is missing again
    };
    // BEGIN IMMEDIATE takes the write lock at once and holds it until the ROLLBACK, so the store's
    // own write cannot get in.
    for (const Fault f : {Fault{"locked by another writer", "BEGIN IMMEDIATE;", "ROLLBACK;"},
                          Fault{"users table gone", "DROP TABLE users;", nullptr}}) {
        SCOPED_TRACE(f.name);
        DaxPeopleStore* store = DaxPeopleStore::ForFolder(m_folder);
        ASSERT_TRUE(store);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(store->GetPath().utf8_str().data(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, f.breakSql, nullptr, nullptr, nullptr), SQLITE_OK);
        talvix::test::CapturingLog log;
        // Save succeeds although the write will fail, since it only queues; the failure shows in
        // Flush.
        ASSERT_TRUE(store->Save("x", {}, {{"lost@x", "Lost", "", "d1", "", "", ""}}));
        EXPECT_FALSE(store->Flush());
        // wxLog buffers messages from other threads, so they must be flushed before the captured
        // errors are counted.
        wxLog::FlushActive();
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_TRUE(log.errors[0].Contains("could not save 1 of 1")) << log.errors[0];
        if (f.mendSql)
            ASSERT_EQ(sqlite3_exec(other, f.mendSql, nullptr, nullptr, nullptr), SQLITE_OK);
        else
            ASSERT_TRUE(DaxPeopleStore::PrepareConnection(other));
        sqlite3_close(other);
        // The failed save is not tried again and does not spoil later ones: Flush is true again,
        // and lost@x stays unknown.
        ASSERT_TRUE(store->Save("x", {}, {{"kept@x", "Kept", "", "d1", "", "", ""}}));
        EXPECT_TRUE(store->Flush());
        EXPECT_EQ(store->GetUserSimpleInfo("kept@x").name, "Kept");
        EXPECT_TRUE(store->GetUserSimpleInfo("lost@x").name.empty());
        DaxPeopleStore::Close();
    }
}

TEST_F(PeopleStore, AFileThatIsNotADatabaseIsRefusedWithoutHarm) {
    ASSERT_TRUE(wxFileName::Mkdir(m_folder, 0700, wxPATH_MKDIR_FULL));
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the store opens the file.
    std::ofstream(wxFileName(m_folder, "User.db").GetFullPath().ToStdString()) << "this is not sqlite at all........";
    EXPECT_EQ(DaxPeopleStore::ForFolder(m_folder), nullptr);
    EXPECT_EQ(DaxPeopleStore::ForFolder(""), nullptr);
}

}  // namespace
