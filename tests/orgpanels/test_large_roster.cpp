// A large roster in both contacts tabs, against the test prosody: listed a
// slice at a time, whole and right in the end (every contact under its group,
// with its name and the presence the server reported, also of those listed
// after their presence came), and a quit during the listing lists no more.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DaxGroupTree.h"
#include "DaxJabberEventCenter.h"
#include "GroupPanel.h"
#include "OrgTabPanel.h"
#include "QuitEventTypes.h"
#include "RosterContacts.h"
#include "UsualContactPersonTree.h"
#include "contacts_window.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "signed_in_client.h"
#include "xmpp_signin.h"

using talvix::test::PumpUntil;

namespace {

const int kContactsTab = 1004;
const int kGroupsTab = 1002;
// More contacts than a few slices hold; two real people among them, one
// early and one late in the listing's order.
constexpr int kContacts = 30000;
constexpr int kGroups = 40;

std::string ContactJid(int i) { return "c" + std::to_string(i) + "@localhost"; }
std::string GroupOf(int i) { return "Group " + std::to_string(i % kGroups); }

class LargeRoster : public talvix::test::SuiteProsody<LargeRoster> {
public:
    static talvix::test::ProsodyOptions ServerOptions() {
        talvix::test::ProsodyOptions o = talvix::test::SuiteServerOptions({"alice", "bob", "zed"});
        auto& roster = o.rosters["alice"];
        for (int i = 0; i < kContacts; ++i)
            roster.push_back({ContactJid(i), "Contact " + std::to_string(i), GroupOf(i), "none"});
        roster.push_back({"bob@localhost", "Bob", "Friends", "both"});
        roster.push_back({"zed@localhost", "Zed", "Friends", "both"});
        o.rosters["bob"] = {{"alice@localhost", "Alice", "", "both"}};
        o.rosters["zed"] = {{"alice@localhost", "Alice", "", "both"}};
        return o;
    }

protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SuiteProsody::SetUp());
        m_home = std::make_unique<talvix::test::TempAppHome>();
        talvix::test::ForgetOrganisation();
        RosterContacts::GetInstance();  // made with the main frame, before the sign-in
        m_contacts = std::make_unique<talvix::test::ContactsWindow>();
    }
    void TearDown() override {
        m_peers.clear();
        m_contacts.reset();
        RosterContacts::Release();
        talvix::test::EndSignedInSession();
        m_home.reset();
    }
    void SignInWithRoster() {
        ASSERT_TRUE(talvix::test::SignIn(*s_server, "alice", talvix::test::kSuitePassword));
        ASSERT_TRUE(PumpUntil([] { return RosterContacts::GetInstance()->IsLoaded(); }, talvix::test::kSlowWaitMs * 4))
            << "no roster";
    }
    UsualContactPersonTree* ContactsTree() {
        m_contacts->Tabs()->SelectTab(kContactsTab);
        return dynamic_cast<UsualContactPersonTree*>(m_contacts->Tabs()->GetTabPanel(kContactsTab));
    }
    DaxGroupTree* GroupsTree() {
        m_contacts->Tabs()->SelectTab(kGroupsTab);
        auto* page = dynamic_cast<GroupPanel*>(m_contacts->Tabs()->GetTabPanel(kGroupsTab));
        return page ? page->GetGroupTree() : nullptr;
    }
    /// Whether `jid`'s one row sits under the group row `group`, reads `name` and shows `presence`.
    static ::testing::AssertionResult ListedRight(dax::wxTreeListCtrl* tree, const std::vector<wxTreeItemId>& rows,
                                                  const std::string& jid, const std::string& name,
                                                  const std::string& group, int presence) {
        if (rows.size() != 1) return ::testing::AssertionFailure() << jid << " has " << rows.size() << " rows";
        const wxTreeItemId parent = tree->GetItemParent(rows[0]);
        if (!parent.IsOk() || tree->GetItemText(parent) != wxString::FromUTF8(group))
            return ::testing::AssertionFailure() << jid << " is not under " << group;
        if (tree->GetItemText(rows[0]) != wxString::FromUTF8(name))
            return ::testing::AssertionFailure() << jid << " reads " << tree->GetItemText(rows[0]);
        if (tree->GetItemImage(rows[0]) != presence)
            return ::testing::AssertionFailure() << jid << " shows " << tree->GetItemImage(rows[0]);
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<talvix::test::TempAppHome> m_home;
    std::unique_ptr<talvix::test::ContactsWindow> m_contacts;
    std::vector<std::unique_ptr<talvix::test::BareXmppClient>> m_peers;
};

}  // namespace

// bob and zed are online before the roster comes; zed goes away as the
// tabs start listing it: both tabs end with every contact, and show each as the
// server last reported, whether the presence came before the row or after.
TEST_F(LargeRoster, IsListedWholeInBothTabsWithThePresenceHeard) {
    for (const char* user : {"bob", "zed"}) {
        m_peers.push_back(Peer(user));
        ASSERT_TRUE(m_peers.back());
    }
    ASSERT_NO_FATAL_FAILURE(SignInWithRoster());
    ASSERT_TRUE(PumpUntil([] {
        return RosterContacts::GetInstance()->GetPresence("bob@localhost") == PTYPE_AVAILABLE &&
               RosterContacts::GetInstance()->GetPresence("zed@localhost") == PTYPE_AVAILABLE;
    })) << "the peers' presence never came";
    UsualContactPersonTree* contacts = ContactsTree();
    DaxGroupTree* groups = GroupsTree();
    ASSERT_TRUE(contacts && groups);
    // The tabs list the roster in slices, zed (last by JID) among the last:
    // the change comes while they list, or after.
    m_peers[1]->Send("<presence><show>away</show></presence>");
    ASSERT_TRUE(PumpUntil([&] { return contacts->IsListed() && groups->IsListed(); }, talvix::test::kSlowWaitMs * 4))
        << "the roster was not listed whole";
    ASSERT_TRUE(PumpUntil([] { return RosterContacts::GetInstance()->GetPresence("zed@localhost") == PTYPE_AWAY; }));

    for (dax::wxTreeListCtrl* tree : std::vector<dax::wxTreeListCtrl*>{contacts, groups}) {
        SCOPED_TRACE(tree == contacts ? "contacts tab" : "groups tab");
        const auto rowsOf = [&](const std::string& jid) {
            const wxString key = wxString::FromUTF8(jid);
            return tree == contacts ? contacts->FindContactRows(key) : groups->FindContactRows(key);
        };
        EXPECT_TRUE(PumpUntil([&] {
            return ListedRight(tree, rowsOf("zed@localhost"), "zed@localhost", "Zed", "Friends", PTYPE_AWAY);
        })) << ListedRight(tree, rowsOf("zed@localhost"), "zed@localhost", "Zed", "Friends", PTYPE_AWAY).message();
        EXPECT_TRUE(ListedRight(tree, rowsOf("bob@localhost"), "bob@localhost", "Bob", "Friends", PTYPE_AVAILABLE));
        int wrong = 0;
        for (int i = 0; i < kContacts && wrong < 5; ++i) {
            const auto listed = ListedRight(tree, rowsOf(ContactJid(i)), ContactJid(i), "Contact " + std::to_string(i),
                                            GroupOf(i), PTYPE_OFFLINE);
            if (!listed) {
                ++wrong;
                ADD_FAILURE() << listed.message();
            }
        }
        // The group rows: the 40 groups and "Friends", each once.
        wxTreeItemIdValue cookie;
        int groupRows = 0;
        for (wxTreeItemId g = tree->GetFirstChild(tree->GetRootItem(), cookie); g.IsOk();
             g = tree->GetNextChild(tree->GetRootItem(), cookie))
            ++groupRows;
        EXPECT_EQ(groupRows, kGroups + 1);
    }
}

// The client quits as the tabs start listing the roster: no slice is listed
// after the quit's notice, and the tabs go at once.
TEST_F(LargeRoster, AQuitDuringTheListingListsNoMore) {
    ASSERT_NO_FATAL_FAILURE(SignInWithRoster());
    UsualContactPersonTree* contacts = ContactsTree();
    DaxGroupTree* groups = GroupsTree();
    ASSERT_TRUE(contacts && groups);
    // Both tabs have just started listing: their slices come from the loop.
    ASSERT_TRUE(contacts->IsListing() && groups->IsListing());

    wxCommandEvent closed(cltEVT_TALVIX_CLOSED, 0);
    DaxJabberEventCenter::GetInstance()->SendEvent(closed, 0);
    EXPECT_FALSE(contacts->IsListing());
    EXPECT_FALSE(groups->IsListing());
    const size_t contactRows = contacts->GetCount(), groupRows = groups->GetCount();
    for (int turn = 0; turn < 50; ++turn) talvix::test::PumpPending();
    EXPECT_EQ(contacts->GetCount(), contactRows) << "slices were listed after the quit";
    EXPECT_EQ(groups->GetCount(), groupRows) << "slices were listed after the quit";
    EXPECT_FALSE(contacts->IsListed());
    m_contacts.reset();
}
