// The contacts tabs signed in to a private prosody: what the server receives
// and what the organisation and group pages show.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "ChatConfig.h"
#include "DaxGroupTree.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "DaxRecentUserTree.h"
#include "Dax_xml_Configfile.h"
#include "GroupPanel.h"
#include "JabberEventTypes.h"
#include "OrgEventTypes.h"
#include "OrgPanel.h"
#include "OrgSettings.h"
#include "OrgTabPanel.h"
#include "OrgUtil.h"
#include "OrtTreeList.h"
#include "PanelEventTypes.h"
#include "JabberSimpleEvent.h"
#include "Presence.h"
#include "bare_xmpp_client.h"
#include "contacts_window.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "prosody_server.h"
#include "signed_in_client.h"
#include "suite_prosody.h"
#include "xmpp_signin.h"

using talvix::test::BareXmppClient;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

namespace {

// Counts in the tests come from here: three departments and three users on the own server, so a
// filled tree has 3 and 3. East is down and names a backup. Their online figures differ (7 and 3)
// so that the label tells which of the two was asked. The fourth server has an empty name, to
// check that it adds no item to the server box.
const char* const kFixture = R"json({
  "servers": [
    {"name": "Main", "address": "127.0.0.1", "port": 5222, "kind": "local", "key": "localhost"},
    {"name": "Branch East", "key": "east.example", "address": "192.0.2.20", "kind": "remote",
     "state": "down", "backup": "east-bk.example"},
    {"name": "Branch West", "key": "west.example", "address": "192.0.2.30", "kind": "remote"},
    {"name": "", "key": "nameless.example", "kind": "remote"}
  ],
  "departments": [
    {"id": "d1", "name": "Head office", "parent": "", "order": "1"},
    {"id": "d2", "name": "Sales & <Support>", "parent": "d1", "order": "2"},
    {"id": "d3", "name": "Support", "parent": "d1", "order": "3"}
  ],
  "users": {
    "alice@localhost": {"name": "Alice", "title": "Lead", "depart": "d2", "order": "1"},
    "bob@localhost": {"name": "Bob", "depart": "d2", "order": "2"},
    "carol@localhost": {"name": "Carol", "depart": "d3", "order": "3"}
  },
  "branches": {
    "east.example": {"departments": [{"id": "e1", "name": "East office", "parent": ""}],
                     "users": {"erin@east.example": {"name": "Erin", "depart": "e1"}}, "online": 7},
    "east-bk.example": {"departments": [{"id": "b1", "name": "East backup office", "parent": ""}],
                        "users": {"ben@east-bk.example": {"name": "Ben", "depart": "b1"}}, "online": 3}
  }
})json";

/// The burst of requests after sign-in, in the order they must reach the server.
const std::vector<std::string> kBurst = {
    "jabber:iq:talvix:servers",      "jabber:iq:talvix:userinfo",     "vcard-temp",
    "jabber:iq:talvix:departments",  "jabber:iq:talvix:systemconfig", "jabber:iq:talvix:weblinks",
    "jabber:iq:talvix:mypanel",      "jabber:iq:talvix:videoname",    "jabber:iq:talvix:roomusers",
    "jabber:iq:getinterfacelabels",  "jabber:iq:talvix:unreademail",  "jabber:iq:talvix:weather",
    "jabber:iq:talvix:userrights"};

/// Counts cltEVT_LOAD_COMPLETE and notes how many departments the shown tree had at each.
class LoadCompleteCounter : public wxEvtHandler {
public:
    // The callback runs inside the event handler, so each entry is the tree's size at the moment
    // of the event, not when the test looks at it later.
    explicit LoadCompleteCounter(std::function<size_t()> departs) : m_departs(std::move(departs)) {
        DaxJabberEventCenter::GetInstance()->Register(this, cltEVT_LOAD_COMPLETE, "test", "cltEVT_LOAD_COMPLETE");
        Bind(cltEVT_LOAD_COMPLETE, [this](wxCommandEvent&) { departsSeen.push_back(m_departs()); });
    }
    // The centre was handed this object's bare pointer, so the registration has to go before the
    // object does.
    ~LoadCompleteCounter() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    // One entry per event, so the size is the number of events. Tests clear it to start a fresh
    // count for the next sign-in.
    std::vector<size_t> departsSeen;

private:
    std::function<size_t()> m_departs;
};

/// Notes a condition when the sign-in event reaches it (after the panels registered earlier).
class LoginProbe : public wxEvtHandler {
public:
    // Create it after the contacts window, because its meaning rests on being registered later
    // than the panels. The check runs during the event, so it records state that may already have
    // changed by the time sign-in returns.
    explicit LoginProbe(std::function<bool()> check) : m_check(std::move(check)) {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_LOGIN_SUCCESS, "test", "login");
        Bind(jabEVT_JABBER_LOGIN_SUCCESS, [this](JabberEvent&) { seen.push_back(m_check()); });
    }
    ~LoginProbe() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    // One answer per sign-in event. Tests check that the size is 1 before they read the first
    // entry.
    std::vector<bool> seen;

private:
    std::function<bool()> m_check;
};

}  // namespace

// Fixture for the tests that use a real server. The server is reached through a static member,
// while the home folder, contacts window and event counter are made anew for each test. Helpers
// read the server's log for what was sent and drive the server box as a user would.
class OrgPanels : public talvix::test::SuiteProsody<OrgPanels> {
public:
    // Dave gets an account but has no entry in the fixture's users, so he can sign in without
    // belonging to the organisation.
    static ProsodyOptions ServerOptions() {
        return talvix::test::SuiteServerOptions({"alice", "bob", "carol", "dave"}, kFixture);
    }

protected:
    void SetUp() override {
        // A failed ASSERT only leaves the function it stands in. The wrapper makes this function
        // stop too, so no window is built when the server did not come up.
        ASSERT_NO_FATAL_FAILURE(SuiteProsody::SetUp());
        m_home = std::make_unique<talvix::test::TempAppHome>();
        // Comes before the window is built, so its panels do not start with organisation data left
        // by an earlier test.
        talvix::test::ForgetOrganisation();
        m_contacts = std::make_unique<talvix::test::ContactsWindow>();
        m_tabs = m_contacts->Tabs();
        // Asks for the tree at each event instead of keeping a pointer, since the panel swaps its
        // current tree when another server is chosen. Without a tree it counts 0.
        m_counter = std::make_unique<LoadCompleteCounter>([this] { return Tree() ? Tree()->GetDepartCount() : 0; });
    }
    void TearDown() override {
        // The order matters. The counter's callback goes through the contacts window, so the
        // counter goes first. The window goes before the session is ended, and the home folder
        // stays until the rest is done.
        m_counter.reset();
        m_contacts.reset();
        talvix::test::EndSignedInSession();
        m_home.reset();
    }

    OrgPanel* Org() const { return m_contacts->Org(); }
    OrtTreeList* Tree() const { return m_contacts->Tree(); }

    static bool SignIn(const wxString& user = "alice") {
        return talvix::test::SignIn(*s_server, user, talvix::test::kSuitePassword);
    }

    /// Namespaces of the requests `user` sent, in the order the server logged them.
    static std::vector<std::string> RequestsFrom(const std::string& user) {
        std::vector<std::string> out;
        std::istringstream log(s_server->Log());
        // The text before and the "@" after the name keep one user from matching another whose
        // name merely contains it. The name goes into the pattern as it is, so it must hold no
        // regex characters. The second group is the namespace.
        const std::regex line("talvix-request (get|set) (\\S+) from " + user + "@");
        std::string text;
        std::smatch m;
        while (std::getline(log, text))
            if (std::regex_search(text, m, line)) out.push_back(m[2]);
        return out;
    }
    static size_t CountOf(const std::vector<std::string>& list, const std::string& ns) {
        return static_cast<size_t>(std::count(list.begin(), list.end(), ns));
    }

    // Selects an item the way a user does. Handlers have run by the time it returns, but replies
    // from a server still have to be pumped for. A missing item fails the test, yet only leaves
    // this helper, not the calling test.
    static void Choose(OrgPanel* panel, const wxString& text) {
        wxComboBox* box = panel->GetServerBox();
        const int item = box->FindString(text);
        ASSERT_NE(item, wxNOT_FOUND) << text;
        box->SetSelection(item);
        // SetSelection changes the box without sending an event, so the panel would not notice.
        // The event is built by hand with the index and source that a real choice carries.
        wxCommandEvent e(wxEVT_COMMAND_COMBOBOX_SELECTED, box->GetId());
        e.SetInt(item);
        e.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(e);
    }
    static std::vector<wxString> Items(wxComboBox* box) {
        std::vector<wxString> out;
        for (unsigned i = 0; i < box->GetCount(); ++i) out.push_back(box->GetString(i));
        return out;
    }
    // Counts the trees that are direct children, hidden ones included, so a tree built twice shows
    // up even when it is out of sight. Trees already marked for deletion are left out, because wx
    // may delete them a little later.
    static int TreesOf(wxWindow* panel) {
        int n = 0;
        for (wxWindow* child : panel->GetChildren())
            if (dynamic_cast<OrtTreeList*>(child) && !child->IsBeingDeleted()) ++n;
        return n;
    }

    std::unique_ptr<talvix::test::TempAppHome> m_home;
    std::unique_ptr<talvix::test::ContactsWindow> m_contacts;
    OrgTabPanel* m_tabs = nullptr;
    std::unique_ptr<LoadCompleteCounter> m_counter;
};

// Compares the server's own log with the expected order, then checks the tree built from the
// replies, and at last what signing out resets.
TEST_F(OrgPanels, SignInSendsTheBurstInOrderAndTheTreeReportsItselfOnce) {
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(PumpUntil([&] { return Tree()->GetUserCount() == 3 && Tree()->IsFilled(); }, kSlowWaitMs));
    // The last request of the burst is waited for, because the tree can be full before the server
    // has logged the whole burst.
    ASSERT_TRUE(PumpUntil([&] { return CountOf(RequestsFrom("alice"), kBurst.back()) == 1; }, kSlowWaitMs))
        << s_server->Log();

    // The burst goes out before anything else the panel asks for.
    std::vector<std::string> seen;
    // Requests outside the burst are dropped, so they may fall in between without failing the
    // test. A burst namespace may also come again later, so only the first 13 entries are compared
    // with the list.
    for (const std::string& ns : RequestsFrom("alice"))
        if (std::find(kBurst.begin(), kBurst.end(), ns) != kBurst.end()) seen.push_back(ns);
    ASSERT_GE(seen.size(), kBurst.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + kBurst.size()), kBurst);

    // Nothing stored: the tree itself reports once, when the departments are in.
    ASSERT_EQ(m_counter->departsSeen.size(), 1u);
    // All three departments (d1, d2 and d3) were in the tree when it reported, so the event did
    // not go out on a half-built tree.
    EXPECT_EQ(m_counter->departsSeen[0], 3u);

    // The fixture organisation, with escaped names read back as they were.
    const wxTreeItemId sales = Tree()->FindDepart("d2");
    ASSERT_TRUE(sales.IsOk());
    EXPECT_EQ(Tree()->GetItemText(sales), "Sales & <Support>");
    EXPECT_EQ(Tree()->GetItemParent(sales), Tree()->FindDepart("d1"));
    EXPECT_EQ(Tree()->GetItemParent(Tree()->FindUser("alice@localhost")), sales);
    EXPECT_EQ(Tree()->GetItemParent(Tree()->FindUser("carol@localhost")), Tree()->FindDepart("d3"));
    EXPECT_TRUE(Org()->IsOnlineTimerRunning());
    EXPECT_EQ(GetLastServename(), "localhost");

    // Signing out stops the count.
    DaxJabberJob::GetInstance()->JabberSessionDisconnect();
    // The timer is waited for, since the panel may learn of the sign-out only when events are
    // pumped. The label is read after that.
    ASSERT_TRUE(PumpUntil([&] { return !Org()->IsOnlineTimerRunning(); }, kSlowWaitMs));
    EXPECT_EQ(Org()->GetOnlineLabel()->GetLabel(), "Online user total num : 0");
}

// Three sign-ins as the same user. The first fills the store, the second must show the stored tree
// at once and report only once, and the third starts with the store emptied and must act like a
// first sign-in.
TEST_F(OrgPanels, StoredTreeReportsSynchronouslyOnceAndTheUpdateFileFollowsTheOwnRecord) {
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(PumpUntil([&] { return Tree()->GetUserCount() == 3 && Tree()->IsFilled(); }, kSlowWaitMs));
    const wxString folder = DaxJabberJob::GetInstance()->GetUserLocal();
    const wxString updateFile = wxFileName(folder, "orgupdatetime.ini").GetFullPath();
    ASSERT_TRUE(wxFileName::FileExists(updateFile));
    // The weather request comes near the end of the burst. Waiting for it here gives a settled
    // count, and one more of them later shows that the second sign-in's burst has reached the
    // server.
    ASSERT_TRUE(PumpUntil([&] { return CountOf(RequestsFrom("alice"), "jabber:iq:talvix:weather") > 0; }, kSlowWaitMs));
    const size_t weatherBefore = CountOf(RequestsFrom("alice"), "jabber:iq:talvix:weather");
    DaxJabberJob::Release();
    // Cleared after the first session is released and before the next sign-in, so the list holds
    // only what the second one causes.
    m_counter->departsSeen.clear();

    // Second sign-in: the stored tree is there when the event goes out, and
    // the departments reply that follows sends no second one.
    ASSERT_TRUE(SignIn());
    // Asserted with no wait after sign-in. An event sent only once the departments reply came in
    // could be missing here.
    ASSERT_EQ(m_counter->departsSeen.size(), 1u);
    EXPECT_EQ(m_counter->departsSeen[0], 3u);
    ASSERT_TRUE(PumpUntil([&] { return CountOf(RequestsFrom("alice"), "jabber:iq:talvix:weather") == weatherBefore + 1; },
                          kSlowWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return Tree()->GetUserCount() == 3 && Tree()->IsFilled(); }, kSlowWaitMs));
    // The condition is never true, so this just handles events for 300 ms. A wrong second report
    // would arrive in that time and be counted below.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(m_counter->departsSeen.size(), 1u);
    EXPECT_EQ(Tree()->GetDepartCount(), 3u) << "the reply merges into the stored tree";
    EXPECT_TRUE(wxFileName::FileExists(updateFile));

    // Without an own record the update file is gone by the time the
    // departments are asked for (a handler after the panel's sees it).
    DaxJabberJob::Release();
    DaxPeopleStore::ForFolder(folder)->DeleteAll();
    m_counter->departsSeen.clear();
    // Looks at the file while sign-in is being announced. Checking after SignIn returns would
    // prove nothing, because the file may have been written again by then.
    LoginProbe probe([&] { return wxFileName::FileExists(updateFile); });
    // Judged as the sign-in is announced: the departments reply may follow within the same wait.
    LoginProbe reported([&] { return !m_counter->departsSeen.empty(); });
    ASSERT_TRUE(SignIn());
    ASSERT_EQ(probe.seen.size(), 1u);
    EXPECT_FALSE(probe.seen[0]);
    ASSERT_EQ(reported.seen.size(), 1u);
    EXPECT_FALSE(reported.seen[0]) << "nothing stored: the panel sends nothing itself";
    // With nothing stored the report comes from the tree once the departments reply is in, so here
    // it has to be waited for.
    ASSERT_TRUE(PumpUntil([&] { return m_counter->departsSeen.size() == 1; }, kSlowWaitMs));
}

// No connection is made. The store is filled by hand and the offline event is sent directly, so
// what the tree shows can only come from the store.
TEST_F(OrgPanels, OfflineSignInLoadsTheStoredTreeAndReportsOnce) {
    // The jid is set before the folder is asked for, so that the store is opened in the folder the
    // panel will read for this user.
    DaxJabberJob::GetInstance()->SetMyJid("alice@localhost/DAXJABBER");
    const wxString folder = DaxJabberJob::GetInstance()->GetUserLocal();
    ASSERT_FALSE(folder.empty());
    DaxPeopleStore* store = DaxPeopleStore::ForFolder(folder);
    ASSERT_TRUE(store && store->IsOk());
    // One department and one user, unlike the three of each on the server, so the counts of 1
    // below point to the stored data.
    ASSERT_TRUE(store->Save("localhost", {{"d1", "Head office", "", "1"}},
                            {{"alice@localhost", "Alice", "", "d1", "", "", "1"}}));

    wxCommandEvent offline(cltEVT_LOGIN_WITHOUTSERVER, 0);
    DaxJabberJob::GetInstance()->SendEvent(offline, 0);
    // Checked right after SendEvent with no pumping: the departments are loaded and reported
    // inside the call. The user rows may follow later, so they are waited for further down.
    ASSERT_EQ(m_counter->departsSeen.size(), 1u);
    EXPECT_EQ(m_counter->departsSeen[0], 1u);
    EXPECT_EQ(Org()->GetOnlineLabel()->GetLabel(), "Online user total num : 0");
    EXPECT_FALSE(Org()->IsOnlineTimerRunning());
    ASSERT_TRUE(PumpUntil([&] { return Tree()->GetUserCount() == 1; }, kSlowWaitMs));
    // No branch servers: the box stays hidden and the tree starts at the top.
    EXPECT_FALSE(Org()->GetServerBox()->IsShown());
    Org()->SetSize(200, 300);
    Org()->Relayout();
    // The tree starts at 1 and is 268 high, so it ends at 269 and leaves 31 pixels of the 300 for
    // the line below it.
    EXPECT_EQ(Tree()->GetRect(), wxRect(0, 1, 200, 300 - 32));
}

// The timer is never waited for. Each check ticks it by hand and then waits for the label to show
// the server's answer.
TEST_F(OrgPanels, OnlineCountFollowsUsersSigningInAndOut) {
    ASSERT_TRUE(SignIn());
    // The text shown between sign-in and the first answer, before a number is known.
    EXPECT_EQ(Org()->GetOnlineLabel()->GetLabel(), "Loading online user total num... ");
    // Ticks once and then waits, so the one request has to bring back the expected number. The
    // sign-ins and sign-outs it counts must be done before the call.
    auto count = [&](const wxString& n) {
        Org()->OnlineTimerTick();
        return PumpUntil([&] { return Org()->GetOnlineLabel()->GetLabel() == "Online user total num : " + n; },
                         kSlowWaitMs);
    };
    EXPECT_TRUE(count("1"));
    BareXmppClient bob("bob", "localhost", "secret", "test", "127.0.0.1", s_server->Port(), s_server->CaFile());
    BareXmppClient carol("carol", "localhost", "secret", "test", "127.0.0.1", s_server->Port(), s_server->CaFile());
    BareXmppClient dave("dave", "localhost", "secret", "test", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    ASSERT_TRUE(carol.SignIn(kSlowWaitMs));
    ASSERT_TRUE(dave.SignIn(kSlowWaitMs));  // not in the organisation: not counted
    // Alice, Bob and Carol make 3. Dave is connected as well, so counting sessions instead of
    // organisation members would give 4.
    EXPECT_TRUE(count("3"));
    bob.Disconnect();
    EXPECT_TRUE(count("2"));
}

// Sends presences from real clients and checks the picture of the sender's row: one place, two
// places at once, and the own sign-out.
TEST_F(OrgPanels, UserRowsFollowTheirPresence) {
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(PumpUntil([&] { return Tree()->GetUserCount() == 3 && Tree()->IsFilled(); }, kSlowWaitMs));
    OrtTreeList* tree = Tree();
    // Looks the row up on each call, so no item id is kept while the tree is changing.
    auto image = [&](const char* jid) { return tree->GetItemImage(tree->FindUser(jid)); };
    auto shows = [&](const char* jid, int type) { return PumpUntil([&] { return image(jid) == type; }, kSlowWaitMs); };
    EXPECT_TRUE(shows("alice@localhost", OrtTreeList::kImageOnline)) << "the own row";
    EXPECT_EQ(image("bob@localhost"), OrtTreeList::kImageOffline);

    // Bob tells the signed-in session directly; the server sends his
    // unavailable presence when he leaves.
    const std::string to = " to='alice@localhost/DAXJABBER'";
    {
        BareXmppClient bob("bob", "localhost", "secret", "test", "127.0.0.1", s_server->Port(), s_server->CaFile());
        ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
        bob.Send("<presence" + to + "/>");
        EXPECT_TRUE(shows("bob@localhost", OrtTreeList::kImageOnline));
        bob.Send("<presence" + to + "><show>away</show><status>lunch</status></presence>");
        EXPECT_TRUE(shows("bob@localhost", OrtTreeList::kImageAway));
        // The jid is asked for in another case than the record has, and must still find Bob.
        EXPECT_EQ(tree->GetPresence("Bob@Localhost"), PTYPE_AWAY);
        bob.Send("<presence" + to + "><show>chat</show></presence>");
        // "chat" is a kind of available, so it takes the row from away back to the online picture.
        EXPECT_TRUE(shows("bob@localhost", OrtTreeList::kImageOnline));
        bob.Disconnect();
    }
    EXPECT_TRUE(shows("bob@localhost", OrtTreeList::kImageOffline));
    EXPECT_EQ(image("carol@localhost"), OrtTreeList::kImageOffline);

    // Signed in twice: present while either place is, available over away.
    {
        BareXmppClient desk("bob", "localhost", "secret", "desk", "127.0.0.1", s_server->Port(), s_server->CaFile());
        BareXmppClient phone("bob", "localhost", "secret", "phone", "127.0.0.1", s_server->Port(), s_server->CaFile());
        ASSERT_TRUE(desk.SignIn(kSlowWaitMs));
        ASSERT_TRUE(phone.SignIn(kSlowWaitMs));
        desk.Send("<presence" + to + "/>");
        phone.Send("<presence" + to + "><show>away</show></presence>");
        // Both the stored presence and the picture are checked. Desk and phone use separate
        // connections, so their presences may arrive in either order, and the available one must
        // win in both.
        ASSERT_TRUE(PumpUntil([&] { return tree->GetPresence("bob@localhost") == PTYPE_AVAILABLE &&
                                           image("bob@localhost") == OrtTreeList::kImageOnline; }, kSlowWaitMs));
        desk.Disconnect();
        EXPECT_TRUE(shows("bob@localhost", OrtTreeList::kImageAway)) << "the phone is still there";
        phone.Disconnect();
        EXPECT_TRUE(shows("bob@localhost", OrtTreeList::kImageOffline));
    }

    BareXmppClient carol("carol", "localhost", "secret", "test", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(carol.SignIn(kSlowWaitMs));
    carol.Send("<presence" + to + "><show>xa</show></presence>");
    // "xa" has no picture of its own here: it shows the same one as away.
    ASSERT_TRUE(shows("carol@localhost", OrtTreeList::kImageAway));

    // Signing out: nobody's presence is known any more.
    DaxJabberJob::GetInstance()->JabberSessionDisconnect();
    // Carol is still connected at this point, so her row can only go offline because of the own
    // sign-out, not because she left.
    EXPECT_TRUE(shows("carol@localhost", OrtTreeList::kImageOffline));
    EXPECT_TRUE(shows("alice@localhost", OrtTreeList::kImageOffline));
}

// East is down, so choosing it must end in its backup's tree. Going back and forth must then reuse
// the two existing trees, and the online count must follow the one shown.
TEST_F(OrgPanels, BranchSwitchesToItsBackupAndReselectingBuildsNothingTwice) {
    ASSERT_TRUE(SignIn());
    OrgPanel* org = Org();
    ASSERT_TRUE(PumpUntil([&] { return org->GetServerBox()->IsShown(); }, kSlowWaitMs));
    // Known branches only, in list order; a record without a name adds nothing.
    EXPECT_EQ(Items(org->GetServerBox()), (std::vector<wxString>{"Localhost", "Branch East", "Branch West"}));
    org->SetSize(200, 300);
    org->Relayout();
    // With the box shown the tree starts 21 pixels lower (22 instead of 1) and is 21 shorter (247
    // instead of 268). Its lower edge stays at 269.
    EXPECT_EQ(Tree()->GetRect(), wxRect(0, 22, 200, 300 - 53));

    OrtTreeList* own = Tree();
    Choose(org, "Branch East");
    // The branch reports itself down: its backup's tree takes the item's place.
    ASSERT_TRUE(PumpUntil([&] { return Tree() && Tree()->GetServerName() == "east-bk.example" &&
                                       Tree()->FindDepart("b1").IsOk() && Tree()->GetUserCount() == 1; },
                          kSlowWaitMs));
    OrtTreeList* backup = Tree();
    EXPECT_EQ(backup->GetOtherServer(), 1);
    EXPECT_FALSE(own->IsShown());
    // Gives work still pending a moment to finish, so that the number taken next is a steady one
    // to compare with later.
    PumpUntil([] { return false; }, 100);
    const int trees = TreesOf(org);
    EXPECT_EQ(trees, 2) << "the own tree and the backup's";

    Choose(org, "Localhost");
    EXPECT_EQ(Tree(), own);
    EXPECT_TRUE(own->IsShown());
    EXPECT_FALSE(backup->IsShown());

    Choose(org, "Branch East");
    EXPECT_EQ(Tree(), backup);
    ASSERT_TRUE(PumpUntil([&] { return backup->IsFilled(); }, kSlowWaitMs));
    // A second tree or doubled rows could arrive late, so events run for a while before the counts
    // are compared.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(TreesOf(org), trees);
    EXPECT_EQ(backup->GetDepartCount(), 1u);
    EXPECT_EQ(backup->GetUserCount(), 1u);

    // The count now asks about the backup.
    org->OnlineTimerTick();
    // 3 is the backup's figure. An answer of 7 would mean that the count still asked about East
    // itself.
    EXPECT_TRUE(PumpUntil([&] { return org->GetOnlineLabel()->GetLabel() == "Online user total num : 3"; }, kSlowWaitMs));

    // A backup event while the signed-in server is shown changes nothing.
    Choose(org, "Localhost");
    // Sent by hand while the own server is selected. The shown tree and the number of trees must
    // both stay as they were.
    JabberEvent modify(jabEVT_JABBER_SVRSMODIFY, 0);
    DaxJabberEventCenter::GetInstance()->SendEvent(modify, 0);
    EXPECT_EQ(Tree(), own);
    EXPECT_EQ(TreesOf(org), trees);
}

// Walks through the tabs in turn. A page is made when its tab is first chosen and kept afterwards,
// and a tab number that has no page leads back to the organisation page.
TEST_F(OrgPanels, TabsCreateTheirPagesOnceAndGroupPagesShowTheRoster) {
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(PumpUntil([&] { return OrgUtil::GetInstance()->GetBranchServerCount() > 0; }, kSlowWaitMs));
    // One item per roster change.
    DaxJabberJob::GetInstance()->StringSend(
        "<iq type='set' id='roster1'><query xmlns='jabber:iq:roster'>"
        "<item jid='bob@localhost' name='Bob'><group>Friends</group></item></query></iq>");
    // Carol is added without a group. She must turn up under "Other contacts", while Bob goes
    // under "Friends".
    DaxJabberJob::GetInstance()->StringSend(
        "<iq type='set' id='roster2'><query xmlns='jabber:iq:roster'><item jid='carol@localhost'/></query></iq>");
    PumpUntil([] { return false; }, 300);

    EXPECT_EQ(m_tabs->GetCurrentTab(), 1001);
    EXPECT_EQ(m_tabs->GetTabPanel(-1), nullptr);
    EXPECT_EQ(m_tabs->GetTabPanel(1007), nullptr);

    m_tabs->SelectTab(1002);
    auto* groups = dynamic_cast<GroupPanel*>(m_tabs->GetTabPanel(1002));
    ASSERT_NE(groups, nullptr);
    EXPECT_TRUE(groups->IsShown());
    EXPECT_FALSE(Org()->IsShown());
    EXPECT_TRUE(groups->GetServerBox()->IsShown());
    EXPECT_EQ(Items(groups->GetServerBox()), (std::vector<wxString>{"Localhost", "Branch East", "Branch West"}));
    DaxGroupTree* tree = groups->GetGroupTree();
    groups->SetSize(200, 300);
    groups->Relayout();
    // The tree starts below the box at 22 and is 278 high, so it reaches the lower edge at 300.
    // Unlike the organisation page, nothing is kept free beneath it.
    EXPECT_EQ(tree->GetRect(), wxRect(0, 22, 200, 300 - 22));
    // Two groups and two contacts make 4 items. The test says "at least", which leaves room for a
    // root that is counted too.
    ASSERT_TRUE(PumpUntil([&] { return tree->GetCount() >= 4; }, kSlowWaitMs)) << tree->GetCount() << s_server->Log();
    std::map<wxString, size_t> shown;  // group -> contacts
    void* cookie = nullptr;
    // Walks the top level only, with one cookie carried from the first call to the next ones, as
    // wx requires.
    for (wxTreeItemId g = tree->GetFirstChild(tree->GetRootItem(), cookie); g.IsOk();
         g = tree->GetNextChild(tree->GetRootItem(), cookie))
        shown[tree->GetItemText(g)] = tree->GetChildrenCount(g);
    EXPECT_EQ(shown, (std::map<wxString, size_t>{{"Friends", 1}, {"Other contacts", 1}}));

    m_tabs->SelectTab(1009);
    auto* list = dynamic_cast<GroupPanel*>(m_tabs->GetTabPanel(1009));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(groups->IsShown());
    // GetChildrenCount goes down through the levels by default. A total of 2 therefore means the
    // contacts alone: with group rows it would be 4.
    ASSERT_TRUE(PumpUntil([&] { return list->GetGroupTree()->GetChildrenCount(list->GetGroupTree()->GetRootItem()) == 2; },
                          kSlowWaitMs));
    EXPECT_EQ(list->GetGroupTree()->GetMode(), 1);

    m_tabs->SelectTab(1005);
    wxWindow* recent = m_tabs->GetTabPanel(1005);
    m_tabs->SelectTab(1005);
    EXPECT_EQ(m_tabs->GetTabPanel(1005), recent);
    ASSERT_NE(dynamic_cast<DaxRecentUserTree*>(recent), nullptr);
    // The page is the same window after the second choice, but each choice loads its list again,
    // hence 2.
    EXPECT_EQ(dynamic_cast<DaxRecentUserTree*>(recent)->GetLoadCount(), 2);

    m_tabs->SelectTab(1020);
    EXPECT_EQ(m_tabs->GetCurrentTab(), 1001);
    EXPECT_TRUE(Org()->IsShown());
    EXPECT_FALSE(recent->IsShown());
    m_tabs->SelectTab(-5);
    EXPECT_EQ(m_tabs->GetCurrentTab(), 1001);

    // Closing a group page marks its server's groups as not loaded.
    OrgUtil::GetInstance()->SetGroupServerIsload("localhost", true);
    OrgUtil::GetInstance()->SetGroupSelServer("");
    // For a child window Destroy deletes at once, so the flag can be read without pumping. The
    // pointer must not be used after this.
    groups->Destroy();
    EXPECT_FALSE(OrgUtil::GetInstance()->GetGroupServerIsload());
}

namespace {

/// Seven departments; alice's ("a5") is neither the first nor the last in id order.
const char* const kSevenDepartsFixture = R"json({
  "servers": [{"name": "Main", "key": "localhost", "kind": "local"}],
  "departments": [{"id": "p", "name": "Head office", "parent": ""},
    {"id": "a1", "name": "A1", "parent": "p"}, {"id": "a2", "name": "A2", "parent": "p"},
    {"id": "a3", "name": "A3", "parent": "p"}, {"id": "a4", "name": "A4", "parent": "p"},
    {"id": "a5", "name": "A5", "parent": "p"}, {"id": "a6", "name": "A6", "parent": "p"}],
  "users": {"alice@localhost": {"name": "Alice", "depart": "a5"}, "u1@localhost": {"name": "U1", "depart": "a1"},
            "u2@localhost": {"name": "U2", "depart": "a2"}, "u3@localhost": {"name": "U3", "depart": "a3"},
            "u4@localhost": {"name": "U4", "depart": "a4"}, "u6@localhost": {"name": "U6", "depart": "a6"}}
})json";

/// Calls `seen` with each department reply the event centre delivers.
class OrgComeProbe : public wxEvtHandler {
public:
    explicit OrgComeProbe(std::function<void(const OrgChunk&)> seen) : m_seen(std::move(seen)) {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_ORG_COME, "test", "orgcome");
        Bind(jabEVT_JABBER_ORG_COME, [this](JabberEvent& e) {
            // Marks the event as not finished here, so that wx can pass it on. The probe only
            // listens and must not keep a reply from others.
            e.Skip();
            // The reply belongs to the sender and may live only as long as the event, so a
            // callback has to copy what it wants to keep. An event without data is passed over.
            if (const auto* chunk = static_cast<const OrgChunk*>(e.GetData())) m_seen(*chunk);
        });
    }
    ~OrgComeProbe() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

private:
    std::function<void(const OrgChunk&)> m_seen;
};

}  // namespace

// The own department is asked for first and answered first, with only a few
// other requests beside it: the server writes the answers to requests it read
// together once it has handled them all, so the own department's answer would
// otherwise wait for every department's. The rest go once it is in.
TEST_F(OrgPanels, TheOwnDepartmentIsAnsweredBeforeMostOthersAreAskedFor) {
    // Runs a server of its own, because this test needs seven departments and the suite's fixture
    // has three.
    ProsodyOptions o;
    o.users = {{"alice", "secret"}};
    o.fixtureJson = kSevenDepartsFixture;
    ProsodyServer server(o);
    ASSERT_TRUE(server.Start()) << server.Error();
    std::vector<wxString> order;
    // Stays -1 if the own department is never answered, which then fails the lower bound below.
    int inFlightAtOwn = -1;
    OrgComeProbe probe([&](const OrgChunk& chunk) {
        order.push_back(chunk.depart);
        // Read while the answer is being delivered. Once the test's wait is over the tree is
        // filled, and the number would say nothing about the order.
        if (chunk.depart == "a5") inFlightAtOwn = Tree()->GetFetchesInFlight();
    });
    ASSERT_TRUE(talvix::test::StartSignIn(server, "alice", "secret"));
    // Six users, one in each of a1 to a6. The head office has none of its own.
    ASSERT_TRUE(PumpUntil([&] { return Tree()->GetUserCount() == 6 && Tree()->IsFilled(); }, kSlowWaitMs));

    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "0");
    EXPECT_EQ(order[1], "a5");
    // The own department and at most a few others were out, not all seven.
    EXPECT_GE(inFlightAtOwn, 1);
    // Without the limit all seven could have been asked for at once, and the own answer would have
    // had to wait for the others.
    EXPECT_LE(inFlightAtOwn, OrtTreeList::kFetchesInFlight);
}

namespace {

/// A tree of the signed-in server fed department replies and presences
/// directly, as the organisation service and the session deliver them.
class OrgTreeRows : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = std::make_unique<talvix::test::TempAppHome>();
        // A plain frame stands in for the contacts window. No server is started: the tree gets its
        // data through the event centre alone.
        m_frame = new wxFrame(nullptr, wxID_ANY, "rows", wxDefaultPosition, wxSize(260, 520));
        m_tree = new OrtTreeList(m_frame, wxID_ANY);
        m_frame->Show();
    }
    void TearDown() override {
        // Deleted directly, since Destroy on a frame puts the deletion off until events are
        // handled. The tree is a child of the frame and goes with it.
        delete m_frame;
        talvix::test::EndSignedInSession();
        m_home.reset();
    }
    /// One department's reply: the departments d1, d2 (below d1) and `users`.
    void Reply(const wxString& depart, const std::vector<OrgUserRecord>& users) {
        OrgChunk chunk;
        chunk.depart = depart;
        // Both departments are in each reply, whichever one it is for. A department such as d9 is
        // in none, so its users have no place to go.
        chunk.departs = {{"d1", "Head office", "", "1"}, {"d2", "Sales", "d1", "2"}};
        chunk.users = users;
        JabberEvent event(jabEVT_JABBER_ORG_COME, 0, nullptr, &chunk);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    }
    // Takes a full jid for one place a user is signed in from, or a bare one for the user as a
    // whole.
    static void Hear(const wxString& fullJid, PTYPE type) {
        Presence p;
        p.SetJid(fullJid);
        p.SetType(type);
        JabberSimpleEvent event(jabEVT_JABBER_PRESENCE, 0);
        event.SetBean(&p);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    }
    static OrgUserRecord User(const wxString& jid, const wxString& name, const wxString& depart) {
        OrgUserRecord u;
        u.jid = jid;
        u.name = name;
        u.depart = depart;
        return u;
    }

    std::unique_ptr<talvix::test::TempAppHome> m_home;
    wxFrame* m_frame = nullptr;
    OrtTreeList* m_tree = nullptr;
};

}  // namespace

// Each person has one row, under the department first named for them, with
// the last name given and the presence heard of them, whatever came first.
TEST_F(OrgTreeRows, OneRowPerPersonWithTheLatestNameAndThePresenceHeard) {
    // The cases run in order on one tree and each brings a new person, so later ones also check
    // that earlier rows are left alone. A null department means that no row is expected.
    const struct {
        const char* what;
        std::function<void()> steps;
        const char* jid;  // as looked up
        const char* depart;
        const char* label;
        int image;
    } cases[] = {
        {"a second reply moves the user: the row stays, its name follows",
         [&] {
             Reply("d1", {User("bob@localhost", "Bob", "d1")});
             Reply("d2", {User("bob@localhost", "Bob Brown", "d2")});
         },
         "bob@localhost", "d1", "Bob Brown", OrtTreeList::kImageOffline},
        {"one reply names the user in two departments",
         [&] { Reply("d2", {User("carol@localhost", "Carol", "d2"), User("carol@localhost", "Carol", "d1")}); },
         "carol@localhost", "d2", "Carol", OrtTreeList::kImageOffline},
        {"presence heard before the row exists",
         [&] {
             // Available at the desk and away on the phone, both before there is a row. The new
             // row must start out online.
             Hear("dave@localhost/desk", PTYPE_AVAILABLE);
             Hear("dave@localhost/phone", PTYPE_AWAY);
             Reply("d2", {User("dave@localhost", "Dave", "d2")});
         },
         "dave@localhost", "d2", "Dave", OrtTreeList::kImageOnline},
        {"presence and look-up in another case than the record's",
         [&] {
             Reply("d1", {User("erin@localhost", "Erin", "d1")});
             Hear("Erin@LocalHost/Desk", PTYPE_AWAY);
         },
         "ERIN@localhost", "d1", "Erin", OrtTreeList::kImageAway},
        {"a department not in the tree: no row until it is",
         [&] { Reply("d9", {User("fay@localhost", "Fay", "d9")}); }, "fay@localhost", nullptr, nullptr, 0},
    };
    // The number of rows the cases so far should have left. The case without a row does not raise
    // it.
    size_t people = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.steps();
        const wxTreeItemId row = m_tree->FindUser(c.jid);
        if (!c.depart) {
            EXPECT_FALSE(row.IsOk());
            EXPECT_EQ(m_tree->GetUserCount(), people);
            continue;
        }
        ASSERT_TRUE(row.IsOk());
        // Raised inside the check, which evaluates its arguments once, so each case that expects a
        // row adds exactly one.
        EXPECT_EQ(m_tree->GetUserCount(), ++people);
        EXPECT_EQ(m_tree->GetItemParent(row), m_tree->FindDepart(c.depart));
        EXPECT_EQ(m_tree->GetItemText(row), c.label);
        EXPECT_EQ(m_tree->GetItemImage(row), c.image);
        // FindUser gives one row and would not show a second one, so rows with this label are
        // counted in both departments. Sales is itself a child of the head office, but its label
        // matches no person.
        int rows = 0;
        for (const char* d : {"d1", "d2"}) {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId r = m_tree->GetFirstChild(m_tree->FindDepart(d), cookie); r.IsOk();
                 r = m_tree->GetNextChild(m_tree->FindDepart(d), cookie))
                rows += m_tree->GetItemText(r) == c.label;
        }
        EXPECT_EQ(rows, 1);
    }
    // Leaving takes every row's picture back to offline; the rows stay.
    Hear("erin@localhost", PTYPE_OFFLINE);
    EXPECT_EQ(m_tree->GetItemImage(m_tree->FindUser("erin@localhost")), OrtTreeList::kImageOffline);
    // Only the desk leaves. The phone was away, so the row turns to away and not to offline.
    Hear("dave@localhost/desk", PTYPE_OFFLINE);
    EXPECT_EQ(m_tree->GetItemImage(m_tree->FindUser("dave@localhost")), OrtTreeList::kImageAway);
    EXPECT_EQ(m_tree->GetUserCount(), people);
}

// A large tree that goes frees its rows away from the window's thread: a new
// tree of the same people then fills, finds and shows them as the first did.
TEST_F(OrgTreeRows, ALargeTreeThatGoesLeavesTheNextOneWhole) {
    std::vector<OrgUserRecord> users;
    // Odd numbers go to d1 and even ones to d2, so Person 7 is under the head office and Person 8
    // under Sales.
    for (int u = 0; u < 12000; ++u)
        users.push_back(User(wxString::Format("p%d@localhost", u), wxString::Format("Person %d", u), u % 2 ? "d1" : "d2"));
    // The first round fills and drops a tree. The second does the same checks on the new one, with
    // no pause in which the old rows could finish being freed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Reply("d1", users);
        Hear("p7@localhost/desk", PTYPE_AVAILABLE);
        // Checked with no wait: the rows for 12000 people are there when SendEvent returns.
        ASSERT_EQ(m_tree->GetUserCount(), users.size());
        const wxTreeItemId row = m_tree->FindUser("p7@localhost");
        ASSERT_TRUE(row.IsOk());
        EXPECT_EQ(m_tree->GetItemText(row), "Person 7");
        EXPECT_EQ(m_tree->GetItemImage(row), OrtTreeList::kImageOnline);
        EXPECT_EQ(m_tree->GetItemParent(m_tree->FindUser("p8@localhost")), m_tree->FindDepart("d2"));
        // Deleted at once and replaced in the same frame. The last new tree stays empty and goes
        // with the frame in TearDown.
        delete m_tree;
        m_tree = new OrtTreeList(m_frame, wxID_ANY);
    }
}
