// The main panel's search box over a stored organisation: the people it
// offers for what is typed are found off the GUI thread, arrive, and are
// those of the newest keystroke only.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "DaxSearchPanel.h"
#include "OrgUtil.h"
#include "event_pump.h"
#include "imcore_fixture.h"

using talvix::test::PumpUntil;

namespace {

const char* const kBranch = "branch.example.org";

class SearchBox : public ::testing::Test {
protected:
    void SetUp() override {
        DaxJabberJob::GetInstance()->SetMyJid("me@localhost/test");
        ASSERT_TRUE(wxFileName::Mkdir(DaxJabberJob::GetInstance()->GetUserLocal(), 0700, wxPATH_MKDIR_FULL));
        DaxPeopleStore* store = OrgUtil::PeopleStore();
        ASSERT_NE(store, nullptr);
        for (int u = 0; u < 3000; ++u)
            m_own.push_back({wxString::Format("u%d@localhost", u), wxString::Format("Person %d", u), "", "d1", "", "", ""});
        m_own.push_back({"ann@localhost", "Ann O'Neil", "", "d1", "", "", ""});
        m_own.push_back({"nina@localhost", "annika Lind", "", "d2", "", "", ""});
        m_own.push_back({"pct@localhost", "Full 100% Sure", "", "d2", "", "", ""});
        m_own.push_back({"p100x@localhost", "Full 100x Sure", "", "d2", "", "", ""});
        m_branch.push_back({wxString("annette@") + kBranch, "Annette Branch", "", "b1", "", "", ""});
        m_branch.push_back({wxString("carl@") + kBranch, "Carl Branch", "", "b1", "", "", ""});
        ASSERT_TRUE(store->Save(OrgUtil::StoreKey(wxEmptyString), {}, m_own));
        ASSERT_TRUE(store->Save(kBranch, {}, m_branch));
        m_frame = new wxFrame(nullptr, wxID_ANY, "search", wxDefaultPosition, wxSize(300, 200));
        m_box = new DaxSearchPanel(m_frame, wxID_ANY, 1);
        m_box->SetSize(0, 0, 200, 24);
        m_frame->Show();
    }
    void TearDown() override {
        if (m_frame) m_frame->Destroy();
        talvix::test::PumpPending();
        DaxJabberJob::Release();
        DaxPeopleStore::Close();
    }

    /// What the box should offer for `typed`, found here by brute force:
    /// account or name containing it (ASCII case ignored), by name then JID.
    std::vector<std::pair<int, wxString>> Expected(const wxString& typed) const {
        const wxString wanted = wxString(typed).Strip(wxString::both).Lower();
        std::vector<std::pair<int, wxString>> out;
        const auto pick = [&](int kind, std::vector<OrgUserRecord> users, size_t count) {
            users.erase(std::remove_if(users.begin(), users.end(),
                                       [&](const OrgUserRecord& u) {
                                           return !ParseName(u.jid).Lower().Contains(wanted) &&
                                                  !u.name.Lower().Contains(wanted);
                                       }),
                        users.end());
            std::sort(users.begin(), users.end(), [](const OrgUserRecord& a, const OrgUserRecord& b) {
                const int byName = a.name.CmpNoCase(b.name);
                return byName != 0 ? byName < 0 : a.jid < b.jid;
            });
            for (size_t i = 0; i < users.size() && i < count; ++i) out.emplace_back(kind, users[i].jid);
        };
        if (wanted.empty()) return out;
        pick(1, m_own, kOwnSuggestions);
        pick(2, m_branch, kBranchSuggestions);
        return out;
    }
    std::vector<std::pair<int, wxString>> Offered() const {
        std::vector<std::pair<int, wxString>> out;
        for (const SearchSuggestion& s : m_box->GetSuggestions()) out.emplace_back(s.kind, s.jid);
        return out;
    }

    talvix::test::TempAppHome m_home;
    std::vector<OrgUserRecord> m_own, m_branch;
    wxFrame* m_frame = nullptr;
    DaxSearchPanel* m_box = nullptr;
};

}  // namespace

TEST_F(SearchBox, OffersThePeopleMatchingWhatIsTyped) {
    const char* const typed[] = {
        "person 12",    // names, by name: Person 12, Person 120, ...
        "PERSON 2999",  // case ignored
        "u7",           // accounts
        "ann",          // names and accounts, own and branch
        "  carl ",      // blanks around ignored; a branch user only
        "100%",         // % is a plain character
        "nobody here",  // nothing: no suggestions shown
    };
    for (const char* text : typed) {
        SCOPED_TRACE(text);
        m_box->GetText()->SetValue(text);
        ASSERT_TRUE(PumpUntil([&] { return !m_box->IsSearching(); })) << "the results never came";
        EXPECT_EQ(Offered(), Expected(text));
        EXPECT_EQ(m_box->IsSearchHelpShown(), !Expected(text).empty());
    }
    // Clearing the field ends the offer at once.
    m_box->GetText()->SetValue("ann");
    m_box->GetText()->SetValue("");
    EXPECT_FALSE(m_box->IsSearching());
    for (int turn = 0; turn < 20; ++turn) talvix::test::PumpPending();
    EXPECT_TRUE(Offered().empty());
    EXPECT_FALSE(m_box->IsSearchHelpShown());
}

// Keystrokes come faster than searches end: each newer one ends the older
// search, whose results never show, even for a moment.
TEST_F(SearchBox, AnOlderSearchsResultsNeverShowAfterANewerKeystroke) {
    const struct {
        const char* older;
        const char* newer;
    } cases[] = {
        {"person", "ann"},
        {"ann", "person 7"},
        {"u1", "zzz"},  // the newer finds nobody: the older's people must not linger either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newer);
        m_box->GetText()->SetValue("");
        m_box->GetText()->SetValue(c.older);
        m_box->GetText()->SetValue(c.newer);
        const auto older = Expected(c.older), newer = Expected(c.newer);
        ASSERT_NE(older, newer);
        bool olderShown = false;
        ASSERT_TRUE(PumpUntil([&] {
            // The newer search's own server's people come before its branch
            // servers': between the two parts its offer is a beginning of its own.
            const auto offered = Offered();
            if (offered.size() > newer.size() || !std::equal(offered.begin(), offered.end(), newer.begin()))
                olderShown = true;
            return !m_box->IsSearching();
        }));
        EXPECT_FALSE(olderShown) << "an older search's people were offered";
        EXPECT_EQ(Offered(), newer);
        // Nothing of the older search comes later either.
        for (int turn = 0; turn < 20; ++turn) talvix::test::PumpPending();
        EXPECT_EQ(Offered(), newer);
    }
}
