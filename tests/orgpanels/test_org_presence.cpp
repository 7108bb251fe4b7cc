// Colleagues' presence between two real clients of ours on the test
// prosody: alice with the organisation page in this process, bob in a
// process of his own (org_presence_peer). Neither has the other in a roster;
// presence comes from the organisation service for the departments in view.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "DaxJabberJob.h"
#include "OrgPanel.h"
#include "OrtTreeList.h"
#include "PresenceManager.h"
#include "bare_xmpp_client.h"
#include "contacts_window.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "prosody_server.h"
#include "signed_in_client.h"
#include "xmpp_signin.h"
#include "wait_limits.h"

using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpUntil;

namespace {

// Alice's own department is d2; bob's is d3, which alice sees once she expands it.
const char* const kFixture = R"json({
  "departments": [
    {"id": "d1", "name": "Head office", "parent": "", "order": "1"},
    {"id": "d2", "name": "Sales", "parent": "d1", "order": "2"},
    {"id": "d3", "name": "Support", "parent": "d1", "order": "3"}
  ],
  "users": {
    "alice@localhost": {"name": "Alice", "depart": "d2", "order": "1"},
    "bob@localhost": {"name": "Bob", "depart": "d3", "order": "2"}
  }
})json";

/// org_presence_peer in a process of its own, spoken to through pipes.
class Peer {
public:
    Peer(const std::string& home, int port, const std::string& ca, const std::string& user, const std::string& depart) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            const std::string portText = std::to_string(port);
            execl(TALVIX_PEER, TALVIX_PEER, home.c_str(), portText.c_str(), ca.c_str(), user.c_str(), depart.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
        fcntl(m_out, F_SETFL, O_NONBLOCK);
    }
    ~Peer() {
        if (m_in >= 0) close(m_in);  // the peer quits when its input ends
        if (m_pid > 0 && !Exited(5000)) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }

    void Send(const std::string& command) {
        const std::string line = command + "\n";
        if (write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ADD_FAILURE() << "peer gone";
    }
    /// Waits, running this process's events, until the peer said `line` (after what was already matched).
    bool WaitForLine(const std::string& line, int ms = talvix::test::kSlowWaitMs) {
        return PumpUntil(
            [&] {
                char buffer[4096];
                ssize_t n;
                while ((n = read(m_out, buffer, sizeof buffer)) > 0) m_said.append(buffer, static_cast<size_t>(n));
                const size_t at = m_said.find(line + "\n", m_matched);
                if (at == std::string::npos) return false;
                m_matched = at + line.size() + 1;
                return true;
            },
            ms);
    }
    bool Exited(int ms) {
        return m_pid <= 0 || PumpUntil(
                                 [&] {
                                     if (waitpid(m_pid, nullptr, WNOHANG) != m_pid) return false;
                                     m_pid = -1;
                                     return true;
                                 },
                                 ms);
    }
    const std::string& Said() const { return m_said; }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_said;
    size_t m_matched = 0;
};

}  // namespace

class ColleaguesPresence : public ::testing::Test {
protected:
    void SetUp() override {
        ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}};
        o.fixtureJson = kFixture;
        m_server = std::make_unique<ProsodyServer>(o);
        ASSERT_TRUE(m_server->Start()) << m_server->Error();
        m_home = std::make_unique<talvix::test::TempAppHome>();
        m_bobHome = std::make_unique<talvix::test::TempAppHome>();  // the later one is TALVIX_HOME...
        setenv("TALVIX_HOME", m_home->Dir().c_str(), 1);             // ...so alice's is set again
        talvix::test::ForgetOrganisation();
        m_contacts = std::make_unique<talvix::test::ContactsWindow>();
    }
    void TearDown() override {
        m_contacts.reset();
        talvix::test::EndSignedInSession();
        m_bobHome.reset();
        m_home.reset();
        m_server.reset();
    }

    OrtTreeList* Tree() const { return m_contacts->Tree(); }

    bool SignInAlice() { return talvix::test::SignIn(*m_server, "alice", "secret", talvix::test::kSlowWaitMs); }

    /// Whether alice's tree shows bob as `image` within the wait.
    bool AliceSeesBob(int image) {
        return PumpUntil(
            [&] {
                const wxTreeItemId bob = Tree() ? Tree()->FindUser("bob@localhost") : wxTreeItemId();
                return bob.IsOk() && Tree()->GetItemImage(bob) == image;
            },
            talvix::test::kSlowWaitMs);
    }

    std::unique_ptr<ProsodyServer> m_server;
    std::unique_ptr<talvix::test::TempAppHome> m_home;
    std::unique_ptr<talvix::test::TempAppHome> m_bobHome;
    std::unique_ptr<talvix::test::ContactsWindow> m_contacts;
};

TEST_F(ColleaguesPresence, EachSeesTheOtherOnlineAwayAndOfflineAlsoAfterAReconnect) {
    ASSERT_TRUE(SignInAlice()) << m_server->Log();
    ASSERT_TRUE(PumpUntil([&] { return Tree() && Tree()->GetUserCount() == 2 && Tree()->IsFilled(); }, talvix::test::kSlowWaitMs));
    // The top level and the own department are in view; bob's department once expanded.
    const OrgPresenceWatch& watch = PresenceManager::GetInstance()->GetOrgWatch();
    EXPECT_TRUE(PumpUntil([&] { return watch.IsWatched("d1") && watch.IsWatched("d2"); }, talvix::test::kSlowWaitMs));
    EXPECT_FALSE(watch.IsWatched("d3"));
    Tree()->Expand(Tree()->FindDepart("d3"));
    EXPECT_TRUE(watch.IsWatched("d3"));

    Peer bob(m_bobHome->Dir(), m_server->Port(), m_server->CaFile(), "bob", "d2");
    ASSERT_TRUE(bob.WaitForLine("signed-in")) << bob.Said();
    EXPECT_TRUE(AliceSeesBob(OrtTreeList::kImageOnline));
    EXPECT_TRUE(bob.WaitForLine("presence alice@localhost 0")) << bob.Said();

    bob.Send("away");
    EXPECT_TRUE(AliceSeesBob(OrtTreeList::kImageAway));
    PresenceManager::GetInstance()->SetMyPresence(PTYPE_AWAY);
    EXPECT_TRUE(bob.WaitForLine("presence alice@localhost 1")) << bob.Said();

    // Alice's session starts again: the server knows nothing of her watch until she asks anew.
    DaxJabberJob::GetInstance()->JabberSessionDisconnect();
    EXPECT_TRUE(AliceSeesBob(OrtTreeList::kImageOffline));
    EXPECT_TRUE(bob.WaitForLine("presence alice@localhost 2")) << bob.Said();
    ASSERT_TRUE(SignInAlice());
    EXPECT_TRUE(AliceSeesBob(OrtTreeList::kImageAway)) << "after the reconnect";
    EXPECT_TRUE(bob.WaitForLine("presence alice@localhost 0")) << bob.Said();

    bob.Send("quit");
    EXPECT_TRUE(bob.Exited(talvix::test::kSlowWaitMs));
    EXPECT_TRUE(AliceSeesBob(OrtTreeList::kImageOffline));
}

// Bob is signed in twice: the resource of the higher priority speaks for
// him whatever the other one says, and "do not disturb" shows as away.
// While alice's own presence is offline nobody shows present and the online
// count is 0; back online, both follow the server again.
TEST_F(ColleaguesPresence, HighestPriorityResourceIsShownAndNobodyWhileTheOwnPresenceIsOffline) {
    ASSERT_TRUE(SignInAlice()) << m_server->Log();
    ASSERT_TRUE(PumpUntil([&] { return Tree() && Tree()->GetUserCount() == 2 && Tree()->IsFilled(); },
                          talvix::test::kSlowWaitMs));
    Tree()->Expand(Tree()->FindDepart("d3"));  // bob's department
    const auto session = [&](const char* resource) {
        auto bob = std::make_unique<talvix::test::BareXmppClient>("bob", "localhost", "secret", resource, "127.0.0.1",
                                                                  m_server->Port(), m_server->CaFile());
        return bob->SignIn(talvix::test::kSlowWaitMs) ? std::move(bob) : nullptr;
    };
    auto phone = session("phone");
    ASSERT_TRUE(phone);
    phone->Send("<presence><priority>1</priority></presence>");
    ASSERT_TRUE(AliceSeesBob(OrtTreeList::kImageOnline));
    auto desk = session("desk");
    ASSERT_TRUE(desk);
    desk->Send("<presence><show>dnd</show><priority>5</priority></presence>");
    EXPECT_TRUE(AliceSeesBob(OrtTreeList::kImageAway)) << "the higher priority's dnd";
    desk->Send("<presence type='unavailable'/>");
    EXPECT_TRUE(AliceSeesBob(OrtTreeList::kImageOnline)) << "the phone's, once the desk left";

    OrgPanel* org = m_contacts->Org();
    ASSERT_NE(org, nullptr);
    const auto counted = [&] {
        const wxString label = org->GetOnlineLabel()->GetLabel();
        return label.StartsWith("Online user total num : ") && !label.EndsWith(": 0");
    };
    org->OnlineTimerTick();
    ASSERT_TRUE(PumpUntil(counted, talvix::test::kSlowWaitMs)) << org->GetOnlineLabel()->GetLabel();

    PresenceManager::GetInstance()->SetMyPresence(PTYPE_OFFLINE);
    EXPECT_EQ(Tree()->GetItemImage(Tree()->FindUser("bob@localhost")), OrtTreeList::kImageOffline);
    EXPECT_EQ(Tree()->GetPresence("bob@localhost"), PTYPE_OFFLINE);
    EXPECT_EQ(org->GetOnlineLabel()->GetLabel(), "Online user total num : 0");
    EXPECT_FALSE(org->IsOnlineTimerRunning());

    PresenceManager::GetInstance()->SetMyPresence(PTYPE_AVAILABLE);
    EXPECT_TRUE(AliceSeesBob(OrtTreeList::kImageOnline)) << "back online";
    EXPECT_TRUE(PumpUntil(counted, talvix::test::kSlowWaitMs)) << org->GetOnlineLabel()->GetLabel();
}
