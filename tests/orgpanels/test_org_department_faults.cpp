// Departments a server answers wrongly: with an error (an overloaded server),
// with a next page that does not advance, with pages shorter than asked that
// still say more follow, or with pages without end. The client asks for each
// a bounded number of times, after growing waits, keeps what came and shows
// the department as incomplete.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "ChatConfig.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DepartRetries.h"
#include "JabberEventTypes.h"
#include "OrgEventTypes.h"
#include "OrgSettings.h"
#include "OrgUtil.h"
#include "OrtTreeList.h"
#include "contacts_window.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "prosody_server.h"
#include "signed_in_client.h"
#include "xmpp_signin.h"

using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;
using Clock = std::chrono::steady_clock;

namespace {

/// The wait after a department's first failure in these tests (5 s in the product).
constexpr int kRetryMs = 100;

/// A server where alice's department and others fail as `faults` (fixture "depart_faults") says.
std::unique_ptr<ProsodyServer> StartServer(const std::string& faults) {
    ProsodyOptions o;
    o.users = {{"alice", "secret"}};
    o.fixtureJson = R"({"departments": [{"id": "top", "name": "Top", "parent": ""},
      {"id": "mine", "name": "Mine", "parent": "top"}, {"id": "back", "name": "Back", "parent": "top"},
      {"id": "same", "name": "Same", "parent": "top"}, {"id": "nan", "name": "Nan", "parent": "top"},
      {"id": "short", "name": "Short", "parent": "top"}, {"id": "endless", "name": "Endless", "parent": "top"},
      {"id": "good", "name": "Good", "parent": "top"}],
      "users": {"alice@localhost": {"name": "Alice", "depart": "mine"},
                "bob@localhost": {"name": "Bob", "depart": "good"}},
      "depart_faults": )" + faults + "}";
    auto server = std::make_unique<ProsodyServer>(o);
    return server->Start() ? std::move(server) : nullptr;
}

/// The positions (`first`) of the requests for `depart`'s users, as the server logged them.
std::vector<long> RequestsFor(const ProsodyServer& server, const std::string& depart) {
    std::vector<long> out;
    std::istringstream log(server.Log());
    const std::regex line("talvix-departments " + depart + " first (\\d+)");
    std::string text;
    std::smatch m;
    while (std::getline(log, text))
        if (std::regex_search(text, m, line)) out.push_back(std::stol(m[1]));
    return out;
}

/// When each fetch of a department ended, and how.
class FetchEnds : public wxEvtHandler {
public:
    FetchEnds() {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_ORG_COME, "test", "fetchends");
        Bind(jabEVT_JABBER_ORG_COME, [this](JabberEvent& e) {
            e.Skip();
            const auto* chunk = static_cast<const OrgChunk*>(e.GetData());
            if (chunk && chunk->depart != "0" && !chunk->more)
                ends[std::string(chunk->depart.utf8_str())].push_back({Clock::now(), chunk->failed, chunk->cut});
        });
    }
    ~FetchEnds() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    struct End {
        Clock::time_point at;
        bool failed, cut;
    };
    std::map<std::string, std::vector<End>> ends;
};

class OrgDepartmentFaults : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = std::make_unique<talvix::test::TempAppHome>();
        // Read by the tree when it is made and at each sign-in.
        SetConfig_Int("org", "DepartRetryMs", kRetryMs);
        talvix::test::ForgetOrganisation();
        // Before the tree: each end is noted before the tree schedules its retry.
        m_fetches = std::make_unique<FetchEnds>();
        m_contacts = std::make_unique<talvix::test::ContactsWindow>();
    }
    void TearDown() override {
        m_contacts.reset();
        m_fetches.reset();
        talvix::test::EndSignedInSession();
        m_home.reset();
    }
    OrtTreeList* Tree() const { return m_contacts->Tree(); }
    /// Whether every department of `departs` gave up after its last failure and nothing else is pending.
    bool AllGaveUp(const std::vector<std::string>& departs) const {
        for (const std::string& d : departs)
            if (Tree()->GetDepartFailures(d) < DepartRetries::kMaxFailures) return false;
        return Tree()->IsFilled();
    }
    void ExpectShownIncomplete(const std::string& depart) const {
        EXPECT_TRUE(Tree()->IsDepartIncomplete(depart)) << depart;
        const wxTreeItemId row = Tree()->FindDepart(depart);
        ASSERT_TRUE(row.IsOk()) << depart;
        EXPECT_TRUE(Tree()->GetItemText(row).Contains("incomplete")) << Tree()->GetItemText(row);
    }

    std::unique_ptr<talvix::test::TempAppHome> m_home;
    std::unique_ptr<FetchEnds> m_fetches;
    std::unique_ptr<talvix::test::ContactsWindow> m_contacts;
};

}  // namespace

// Each failing department, the user's own among them, is asked for a few
// times after doubling waits, then not again until the next sign-in.
TEST_F(OrgDepartmentFaults, AFailingDepartmentIsAskedForAFewTimesAfterGrowingWaits) {
    const std::vector<std::string> failing = {"mine", "back", "same", "nan"};
    auto server = StartServer(R"({"mine": {"error": "resource-constraint"}, "back": {"step": -1},
                                  "same": {"step": 0}, "nan": {"next": "soon"}})");
    ASSERT_TRUE(server);
    FetchEnds& fetches = *m_fetches;
    ASSERT_TRUE(talvix::test::StartSignIn(*server, "alice", "secret"));
    ASSERT_TRUE(PumpUntil([&] { return AllGaveUp(failing); }, kSlowWaitMs))
        << "requests for the own department: " << RequestsFor(*server, "mine").size();

    for (const std::string& depart : failing) {
        SCOPED_TRACE(depart);
        // Every request was answered (the client saw each failure): the log holds them all.
        EXPECT_EQ(RequestsFor(*server, depart).size(), static_cast<size_t>(DepartRetries::kMaxFailures));
        const auto& ends = fetches.ends[depart];
        ASSERT_EQ(ends.size(), static_cast<size_t>(DepartRetries::kMaxFailures));
        for (size_t i = 0; i < ends.size(); ++i) {
            EXPECT_TRUE(ends[i].failed);
            EXPECT_FALSE(ends[i].cut);
            // The retry after the n-th failure waits kRetryMs * 2^(n-1) (less the timer's rounding).
            if (i > 0) {
                EXPECT_GE(ends[i].at - ends[i - 1].at, std::chrono::milliseconds((kRetryMs << (i - 1)) - 5)) << i;
            }
        }
        ExpectShownIncomplete(depart);
    }
    // Departments that answer are complete and shown as such.
    EXPECT_FALSE(Tree()->IsDepartIncomplete("good"));
    EXPECT_EQ(Tree()->GetItemText(Tree()->FindDepart("good")), "Good");
    EXPECT_TRUE(Tree()->FindUser("bob@localhost").IsOk());
    EXPECT_EQ(RequestsFor(*server, "good").size(), 1u);

    // The next sign-in asks for it again.
    DaxJabberJob::Release();
    ASSERT_TRUE(talvix::test::StartSignIn(*server, "alice", "secret"));
    ASSERT_TRUE(PumpUntil([&] { return RequestsFor(*server, "mine").size() > DepartRetries::kMaxFailures; }, kSlowWaitMs));
}

// A server that ignores the page size, answering one user a page and saying
// one more follows, ends the department at its first page; one that answers
// full pages without end is followed up to the bound of pages and users, once.
TEST_F(OrgDepartmentFaults, PagingEndsAtAShortPageAndAtTheBound) {
    auto server = StartServer(R"({"short": {"page": 1, "step": 1}, "endless": {"people": 50}})");
    ASSERT_TRUE(server);
    FetchEnds& fetches = *m_fetches;
    ASSERT_TRUE(talvix::test::StartSignIn(*server, "alice", "secret"));
    ASSERT_TRUE(PumpUntil([&] { return AllGaveUp({"short"}) && !fetches.ends["endless"].empty(); },
                          kSlowWaitMs * talvix::test::kSanitizerSlowdown))
        << "requests for the endless department: " << RequestsFor(*server, "endless").size();

    // Each attempt at the short department stopped at its first page, the user that came kept.
    const std::vector<long> shortPages = RequestsFor(*server, "short");
    EXPECT_EQ(shortPages, std::vector<long>(DepartRetries::kMaxFailures, 0));
    EXPECT_TRUE(Tree()->FindUser("short.0@localhost").IsOk());
    ExpectShownIncomplete("short");

    // The endless department: pages up to the bound, each from where the last ended, and never again.
    const std::vector<long> endlessPages = RequestsFor(*server, "endless");
    ASSERT_EQ(endlessPages.size(), static_cast<size_t>(OrgUtil::kMaxDepartPages));
    for (size_t i = 1; i < endlessPages.size(); ++i) ASSERT_GT(endlessPages[i], endlessPages[i - 1]) << i;
    EXPECT_LT(endlessPages.back(), OrgUtil::kMaxDepartUsers);
    ASSERT_EQ(fetches.ends["endless"].size(), 1u);
    EXPECT_TRUE(fetches.ends["endless"][0].cut);
    EXPECT_EQ(Tree()->GetDepartFailures("endless"), 0);
    ExpectShownIncomplete("endless");
    EXPECT_TRUE(Tree()->FindUser("endless.49@localhost").IsOk());
    EXPECT_TRUE(PumpUntil([&] { return Tree()->IsFilled(); }, kSlowWaitMs));
}

// A server that pages but answers more users than a page asked for: the
// department ends at that page with the users asked for, and is asked for again.
TEST_F(OrgDepartmentFaults, APageOfMoreUsersThanAskedForEndsTheDepartment) {
    auto server = StartServer(R"({"back": {"page": 500, "people": 500}})");
    ASSERT_TRUE(server);
    ASSERT_TRUE(talvix::test::StartSignIn(*server, "alice", "secret"));
    ASSERT_TRUE(PumpUntil([&] { return AllGaveUp({"back"}); }, kSlowWaitMs))
        << "requests for the department: " << RequestsFor(*server, "back").size();
    EXPECT_EQ(RequestsFor(*server, "back"), std::vector<long>(DepartRetries::kMaxFailures, 0));
    EXPECT_TRUE(Tree()->FindUser("back.0@localhost").IsOk());
    EXPECT_TRUE(Tree()->FindUser("back.199@localhost").IsOk());
    EXPECT_FALSE(Tree()->FindUser("back.200@localhost").IsOk());
    EXPECT_FALSE(Tree()->FindUser("back.499@localhost").IsOk());
    ExpectShownIncomplete("back");
}

namespace {
/// Users a department's requests asked for, from the positions the server logged.
long UsersAskedFor(const ProsodyServer& server, const std::string& depart) {
    long users = 0;
    for (long first : RequestsFor(server, depart))
        users += first > 0 ? OrgUtil::kDepartUsersPerPage : OrgUtil::kDepartUsersOnFirstPage;
    return users;
}
}  // namespace

// Several departments paging full pages without end: together they end at
// the organisation's bound, each well before its own; what came is kept and
// the department that answered is complete. The bound is set lower than the
// product's 400,000 users: the same counting across departments, shown in a
// workload a busy machine serves within the wait.
TEST_F(OrgDepartmentFaults, TheWholeOrganisationEndsAtItsBound) {
    constexpr long kMostUsers = 20000;
    SetConfig_Int("org", "MaxOrgUsers", kMostUsers);
    const std::vector<std::string> endless = {"back", "same", "nan", "endless"};
    auto server = StartServer(R"({"back": {"people": 50}, "same": {"people": 50}, "nan": {"people": 50},
                                  "endless": {"people": 50}})");
    ASSERT_TRUE(server);
    FetchEnds& fetches = *m_fetches;
    ASSERT_TRUE(talvix::test::StartSignIn(*server, "alice", "secret"));
    ASSERT_TRUE(PumpUntil([&] {
        for (const std::string& d : endless)
            if (fetches.ends[d].empty()) return false;
        return Tree()->IsFilled();
    }, kSlowWaitMs * talvix::test::kSanitizerSlowdown)) << "users asked for: " << UsersAskedFor(*server, "endless");

    long asked = 0;
    for (const std::string& d : endless) {
        SCOPED_TRACE(d);
        asked += UsersAskedFor(*server, d);
        EXPECT_LT(RequestsFor(*server, d).size(), static_cast<size_t>(OrgUtil::kMaxDepartPages));
        ASSERT_EQ(fetches.ends[d].size(), 1u);
        EXPECT_TRUE(fetches.ends[d][0].cut);
        ExpectShownIncomplete(d);
        EXPECT_TRUE(Tree()->FindUser(d + ".49@localhost").IsOk());
    }
    // Each department has at most its next page asked for when the bound is reached.
    EXPECT_LE(asked, kMostUsers + static_cast<long>(endless.size()) * OrgUtil::kDepartUsersPerPage);
    EXPECT_GE(asked, kMostUsers);
    EXPECT_FALSE(Tree()->IsDepartIncomplete("good"));
    EXPECT_TRUE(Tree()->FindUser("bob@localhost").IsOk());
}

// The bound of users can be set lower, never higher nor to nothing.
TEST_F(OrgDepartmentFaults, TheOrganisationsBoundOfUsersIsSetOnlyLower) {
    EXPECT_EQ(GetMaxOrgUsers(), OrgUtil::kMaxOrgUsers);
    const struct {
        int set;
        long bound;
    } cases[] = {{20000, 20000}, {1, 1}, {0, OrgUtil::kMaxOrgUsers}, {-5, OrgUtil::kMaxOrgUsers},
                 {static_cast<int>(OrgUtil::kMaxOrgUsers) + 1, OrgUtil::kMaxOrgUsers}, {INT_MAX, OrgUtil::kMaxOrgUsers}};
    for (const auto& c : cases) {
        SetConfig_Int("org", "MaxOrgUsers", c.set);
        EXPECT_EQ(GetMaxOrgUsers(), c.bound) << c.set;
    }
}

// Records of long text: the organisation ends at the bound of its text,
// long before the bound of users.
TEST_F(OrgDepartmentFaults, TheWholeOrganisationEndsAtTheBoundOfItsText) {
    auto server = StartServer(R"({"endless": {"people": 50, "pad": 4000}})");
    ASSERT_TRUE(server);
    FetchEnds& fetches = *m_fetches;
    ASSERT_TRUE(talvix::test::StartSignIn(*server, "alice", "secret"));
    ASSERT_TRUE(PumpUntil([&] { return !fetches.ends["endless"].empty() && Tree()->IsFilled(); },
                          kSlowWaitMs * talvix::test::kSanitizerSlowdown))
        << "users asked for: " << UsersAskedFor(*server, "endless");
    EXPECT_TRUE(fetches.ends["endless"][0].cut);
    // About 4,000 characters a record: the bound of text is reached within a page or two past it.
    EXPECT_LE(UsersAskedFor(*server, "endless"),
              OrgUtil::kMaxOrgChars / 4000 + 2 * OrgUtil::kDepartUsersPerPage);
    ExpectShownIncomplete("endless");
    EXPECT_TRUE(Tree()->FindUser("endless.49@localhost").IsOk());
    EXPECT_TRUE(Tree()->FindUser("bob@localhost").IsOk());
}
