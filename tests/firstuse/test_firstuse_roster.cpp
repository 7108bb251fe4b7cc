// The roster as the server changes it: another session of the same account
// (a phone, a second desk) adds and removes contacts, and the server pushes
// each change to the client; a push from anyone else changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "DaxJabberJob.h"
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
        return RosterContacts::GetInstance()->IsContact(jid) && group && group->GetUser(jid) &&
               std::find(listed.begin(), listed.end(), jid) != listed.end();
    }
    static bool Unlisted(UsualContactPersonTree* tree, const wxString& jid) {
        const QGroup* group = QGroupManager::GetInstance(1)->GetGroup(GetMyContactGroupId());
        const auto& listed = tree->GetListedJids();
        return !RosterContacts::GetInstance()->IsContact(jid) && (!group || !group->GetUser(jid)) &&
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
