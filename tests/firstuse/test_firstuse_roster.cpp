// The roster as the server changes it: another session of the same account
// (a phone, a second desk) adds and removes contacts, and the server pushes
// each change to the client; a push from anyone else changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DaxGroupTree.h"
#include "DaxJabberJob.h"
#include "GroupPanel.h"
#include "OrgTabPanel.h"
#include "QGroupManager.h"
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

class RosterPushes : public talvix::test::SuiteProsody<RosterPushes> {
public:
    static talvix::test::ProsodyOptions ServerOptions() {
        return talvix::test::SuiteServerOptions({"alice", "bob", "carol"});
    }

protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SuiteProsody::SetUp());
        m_home = std::make_unique<talvix::test::TempAppHome>();
        talvix::test::ForgetOrganisation();
        RosterContacts::GetInstance();  // asks for the roster at sign-in, as the main frame makes it
        m_contacts = std::make_unique<talvix::test::ContactsWindow>();
        ASSERT_TRUE(talvix::test::SignIn(*s_server, "alice", talvix::test::kSuitePassword));
        ASSERT_TRUE(PumpUntil([] { return RosterContacts::GetInstance()->IsLoaded(); })) << "no roster";
        m_contacts->Tabs()->SelectTab(kContactsTab);
        m_desk = Peer("alice", "desk");  // the user's other session
        ASSERT_TRUE(m_desk);
    }
    void TearDown() override {
        // The roster is the server's: what a test added goes again.
        if (m_desk)
            m_desk->Send("<iq type='set' id='cleanup'><query xmlns='jabber:iq:roster'>"
                         "<item jid='carol@localhost' subscription='remove'/></query></iq>");
        if (m_desk) m_desk->Sync(talvix::test::kSlowWaitMs);
        m_desk.reset();
        m_contacts.reset();
        RosterContacts::Release();
        talvix::test::EndSignedInSession();
        m_home.reset();
    }

    /// The contacts tab's tree.
    UsualContactPersonTree* ContactsTree() const {
        return dynamic_cast<UsualContactPersonTree*>(m_contacts->Tabs()->GetTabPanel(kContactsTab));
    }
    /// Whether the roster, the own contact group and the contacts tab all list `jid`.
    static bool Listed(UsualContactPersonTree* tree, const wxString& jid) {
        const QGroup* group = QGroupManager::GetInstance(1)->GetGroup(GetMyContactGroupId());
        const auto& listed = tree->GetListedJids();
        return RosterContacts::GetInstance()->IsContact(jid) && group && group->HasUser(jid) &&
               std::find(listed.begin(), listed.end(), jid) != listed.end();
    }
    static bool Unlisted(UsualContactPersonTree* tree, const wxString& jid) {
        const QGroup* group = QGroupManager::GetInstance(1)->GetGroup(GetMyContactGroupId());
        const auto& listed = tree->GetListedJids();
        return !RosterContacts::GetInstance()->IsContact(jid) && (!group || !group->HasUser(jid)) &&
               std::find(listed.begin(), listed.end(), jid) == listed.end();
    }

    std::unique_ptr<talvix::test::TempAppHome> m_home;
    std::unique_ptr<talvix::test::ContactsWindow> m_contacts;
    std::unique_ptr<talvix::test::BareXmppClient> m_desk;
};

}  // namespace

TEST_F(RosterPushes, ContactsAddedAndRemovedInAnotherSessionShowAndGo) {
    UsualContactPersonTree* tree = ContactsTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(Unlisted(tree, "carol@localhost"));

    m_desk->Send("<iq type='set' id='add'><query xmlns='jabber:iq:roster'>"
                 "<item jid='carol@localhost' name='Carol'><group>Project</group></item></query></iq>");
    ASSERT_TRUE(PumpUntil([&] { return Listed(tree, "carol@localhost"); })) << "the added contact is not shown";
    const std::vector<RosterContact> contacts = RosterContacts::GetInstance()->GetContacts();
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].name, "Carol");
    ASSERT_EQ(contacts[0].groups.size(), 1u);
    EXPECT_EQ(contacts[0].groups[0], "Project");

    m_desk->Send("<iq type='set' id='remove'><query xmlns='jabber:iq:roster'>"
                 "<item jid='carol@localhost' subscription='remove'/></query></iq>");
    EXPECT_TRUE(PumpUntil([&] { return Unlisted(tree, "carol@localhost"); })) << "the removed contact lingers";
    EXPECT_TRUE(RosterContacts::GetInstance()->GetContacts().empty());
}

// The server wants every push answered; one that comes from another user
// (any account can address the session) is refused and plants nothing.
TEST_F(RosterPushes, PushesAreAnsweredAndOnlyTheOwnAccountsAreTaken) {
    UsualContactPersonTree* tree = ContactsTree();
    ASSERT_NE(tree, nullptr);
    const std::string me = DaxJabberJob::GetInstance()->GetMyJid().utf8_string();
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    bob->Send("<iq type='set' to='" + me + "' id='plant'><query xmlns='jabber:iq:roster'>"
              "<item jid='bob@localhost' name='Your bank'/></query></iq>");
    std::string answer;
    ASSERT_TRUE(PumpUntil([&] {
        answer = bob->WaitForIq([](const std::string& iq) { return iq.find("plant") != std::string::npos; }, 0);
        return !answer.empty();
    })) << "no answer to another user's push";
    EXPECT_NE(answer.find("type='error'"), std::string::npos) << answer;

    // The own account's push after it is taken and answered: the other's was not.
    m_desk->Send("<iq type='set' id='add'><query xmlns='jabber:iq:roster'>"
                 "<item jid='carol@localhost'/></query></iq>");
    ASSERT_TRUE(PumpUntil([&] { return Listed(tree, "carol@localhost"); }));
    EXPECT_FALSE(RosterContacts::GetInstance()->IsContact("bob@localhost"));
}

namespace {

const int kGroupsTab = 1002;

/// The rows of `tree` whose data names `jid`, wherever they sit.
std::vector<wxTreeItemId> RowsOf(dax::wxTreeListCtrl* tree, const wxString& jid) {
    std::vector<wxTreeItemId> rows;
    std::vector<wxTreeItemId> todo{tree->GetRootItem()};
    while (!todo.empty()) {
        const wxTreeItemId at = todo.back();
        todo.pop_back();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(at, cookie); c.IsOk(); c = tree->GetNextChild(at, cookie)) {
            todo.push_back(c);
            const auto* data = dynamic_cast<const OrtTreeList::ItemData*>(tree->GetItemData(c));
            if (data && data->isUser && data->Id() == jid) rows.push_back(c);
        }
    }
    return rows;
}

/// Whether every row of `jid` in `tree` shows the presence `type` (and there is one).
bool ShowsPresence(dax::wxTreeListCtrl* tree, const wxString& jid, int type) {
    const std::vector<wxTreeItemId> rows = RowsOf(tree, jid);
    return !rows.empty() &&
           std::all_of(rows.begin(), rows.end(), [&](const wxTreeItemId& r) { return tree->GetItemImage(r) == type; });
}

/// alice's roster holds bob and dave, each subscribed both ways, in "Friends".
class RosterOfFriends : public talvix::test::SuiteProsody<RosterOfFriends> {
public:
    static talvix::test::ProsodyOptions ServerOptions() {
        talvix::test::ProsodyOptions o = talvix::test::SuiteServerOptions({"alice", "bob", "dave"});
        o.rosters["alice"] = {{"bob@localhost", "Bob", "Friends", "both"}, {"dave@localhost", "Dave", "Friends", "both"}};
        o.rosters["bob"] = {{"alice@localhost", "Alice", "", "both"}};
        o.rosters["dave"] = {{"alice@localhost", "Alice", "", "both"}};
        return o;
    }

protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SuiteProsody::SetUp());
        m_home = std::make_unique<talvix::test::TempAppHome>();
        talvix::test::ForgetOrganisation();
        RosterContacts::GetInstance();  // made with the main frame, before the sign-in
        m_contacts = std::make_unique<talvix::test::ContactsWindow>();
        ASSERT_TRUE(talvix::test::SignIn(*s_server, "alice", talvix::test::kSuitePassword));
        ASSERT_TRUE(PumpUntil([] { return RosterContacts::GetInstance()->IsLoaded(); })) << "no roster";
    }
    void TearDown() override {
        m_bob.reset();
        m_contacts.reset();
        RosterContacts::Release();
        talvix::test::EndSignedInSession();
        m_home.reset();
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

    std::unique_ptr<talvix::test::TempAppHome> m_home;
    std::unique_ptr<talvix::test::ContactsWindow> m_contacts;
    std::unique_ptr<talvix::test::BareXmppClient> m_bob;
};

}  // namespace

// bob signs in before the tabs are first shown, then goes away and signs
// out: each tab listing him shows it, as the organisation tree does; dave,
// never signed in, stays offline.
TEST_F(RosterOfFriends, ContactsShowThePresenceOfTheirContacts) {
    m_bob = Peer("bob", "phone");
    ASSERT_TRUE(m_bob);
    ASSERT_TRUE(m_bob->Sync(talvix::test::kSlowWaitMs));
    UsualContactPersonTree* contacts = nullptr;
    DaxGroupTree* groups = nullptr;
    // Both tabs made once bob's presence has reached the client.
    ASSERT_TRUE(PumpUntil([&] {
        return RosterContacts::GetInstance()->GetPresence("bob@localhost") == PTYPE_AVAILABLE;
    })) << "bob's presence never came";
    contacts = ContactsTree();
    groups = GroupsTree();
    ASSERT_TRUE(contacts && groups);
    for (dax::wxTreeListCtrl* tree : std::vector<dax::wxTreeListCtrl*>{contacts, groups}) {
        SCOPED_TRACE(tree == contacts ? "contacts tab" : "groups tab");
        EXPECT_TRUE(PumpUntil([&] { return ShowsPresence(tree, "bob@localhost", PTYPE_AVAILABLE); }))
            << "bob's row shows " << (RowsOf(tree, "bob@localhost").empty() ? -9 : tree->GetItemImage(RowsOf(tree, "bob@localhost")[0]));
        EXPECT_TRUE(ShowsPresence(tree, "dave@localhost", PTYPE_OFFLINE));
    }

    m_bob->Send("<presence><show>away</show></presence>");
    for (dax::wxTreeListCtrl* tree : std::vector<dax::wxTreeListCtrl*>{contacts, groups})
        EXPECT_TRUE(PumpUntil([&] { return ShowsPresence(tree, "bob@localhost", PTYPE_AWAY); }))
            << (tree == contacts ? "contacts tab" : "groups tab");

    m_bob.reset();  // signs out
    for (dax::wxTreeListCtrl* tree : std::vector<dax::wxTreeListCtrl*>{contacts, groups})
        EXPECT_TRUE(PumpUntil([&] { return ShowsPresence(tree, "bob@localhost", PTYPE_OFFLINE); }))
            << (tree == contacts ? "contacts tab" : "groups tab");
    EXPECT_TRUE(ShowsPresence(contacts, "dave@localhost", PTYPE_OFFLINE));
}

// Contacts added and removed by the user's other session change their own
// rows only: the tabs are not listed again for each push (a mark put on bob's
// rows stays), and a group goes with its last contact.
TEST_F(RosterOfFriends, APushChangesOnlyTheRowsOfItsContact) {
    UsualContactPersonTree* contacts = ContactsTree();
    DaxGroupTree* groups = GroupsTree();
    ASSERT_TRUE(contacts && groups);
    const std::vector<dax::wxTreeListCtrl*> trees{contacts, groups};
    for (dax::wxTreeListCtrl* tree : trees) {
        ASSERT_TRUE(PumpUntil([&] { return RowsOf(tree, "bob@localhost").size() == 1; }));
        tree->SetItemText(RowsOf(tree, "bob@localhost")[0], "marked");
    }
    auto desk = Peer("alice", "desk");
    ASSERT_TRUE(desk);
    const int added = 40;
    auto jidOf = [](int i) { return "new" + std::to_string(i) + "@localhost"; };
    for (int i = 0; i < added; ++i)
        desk->Send("<iq type='set' id='add" + std::to_string(i) + "'><query xmlns='jabber:iq:roster'><item jid='" +
                   jidOf(i) + "'><group>Burst</group></item></query></iq>");
    auto allListed = [&](bool listed) {
        for (dax::wxTreeListCtrl* tree : trees)
            for (int i = 0; i < added; ++i)
                if (RowsOf(tree, jidOf(i)).empty() == listed) return false;
        return true;
    };
    ASSERT_TRUE(PumpUntil([&] { return allListed(true); })) << "the added contacts are not all shown";
    for (dax::wxTreeListCtrl* tree : trees) {
        const std::vector<wxTreeItemId> bob = RowsOf(tree, "bob@localhost");
        ASSERT_EQ(bob.size(), 1u);
        EXPECT_EQ(tree->GetItemText(bob[0]), "marked") << "the tree was listed again";
    }

    for (int i = 0; i < added; ++i)
        desk->Send("<iq type='set' id='remove" + std::to_string(i) + "'><query xmlns='jabber:iq:roster'><item jid='" +
                   jidOf(i) + "' subscription='remove'/></query></iq>");
    ASSERT_TRUE(PumpUntil([&] { return allListed(false); })) << "removed contacts linger";
    for (dax::wxTreeListCtrl* tree : trees) {
        EXPECT_EQ(tree->GetItemText(RowsOf(tree, "bob@localhost")[0]), "marked") << "the tree was listed again";
        // The group "Burst" went with its last contact: only "Friends" is left.
        wxTreeItemIdValue cookie;
        std::vector<wxString> groupRows;
        for (wxTreeItemId g = tree->GetFirstChild(tree->GetRootItem(), cookie); g.IsOk();
             g = tree->GetNextChild(tree->GetRootItem(), cookie))
            groupRows.push_back(tree->GetItemText(g));
        EXPECT_EQ(groupRows, std::vector<wxString>{"Friends"});
    }
    EXPECT_EQ(RosterContacts::GetInstance()->GetContacts().size(), 2u);
}
