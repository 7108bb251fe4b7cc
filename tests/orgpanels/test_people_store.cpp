// The people store: what goes in comes out, in slices, and a bad file costs nothing.
#include <gtest/gtest.h>

#include <fstream>

#include <wx/filename.h>

#include "DaxPeopleStore.h"
#include "imcore_fixture.h"

namespace {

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
    const std::vector<OrgUserRecord> users = {
        {"o'brien@x", "O'Brien", "x'); DROP TABLE users; --", "d1", "", "", "1"},
        {"zoe@x", wxString::FromUTF8("Zo\xc3\xab \"Z\""), "", "d1", "+1 555", "zoe@x", "2"},
    };
    ASSERT_TRUE(store->Save("x", {{"d1", "R&D; DELETE FROM departs", "", "1"}}, users));
    EXPECT_EQ(store->LoadDeparts("x").at(0).name, "R&D; DELETE FROM departs");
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
    ASSERT_TRUE(store->Save("y", {}, {{"u0001@x", "other server", "", "d9", "", "", ""}}));
    struct Case {
        int limit;
        size_t slices;
    };
    for (const Case c : {Case{1000, 3}, Case{2500, 1}, Case{7, 358}}) {
        int64_t cursor = 0;
        size_t total = 0, slices = 0;
        for (;;) {
            const std::vector<OrgUserRecord> slice = store->LoadUsers("x", &cursor, c.limit);
            total += slice.size();
            if (!slice.empty()) ++slices;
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

TEST_F(PeopleStore, AFileThatIsNotADatabaseIsRefusedWithoutHarm) {
    ASSERT_TRUE(wxFileName::Mkdir(m_folder, 0700, wxPATH_MKDIR_FULL));
    std::ofstream(wxFileName(m_folder, "User.db").GetFullPath().ToStdString()) << "this is not sqlite at all........";
    EXPECT_EQ(DaxPeopleStore::ForFolder(m_folder), nullptr);
    EXPECT_EQ(DaxPeopleStore::ForFolder(""), nullptr);
}

}  // namespace
