// The plug-in against the real prosody of the test rig: alice signed in
// through the real IM core, bob a plain client where a second party is needed.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "DaxJabberJob.h"
#include "HitListManager.h"
#include "InterfaceLabelsManager.h"
#include "LectureManager.h"
#include "bare_xmpp_client.h"
#include "corlan_fixture.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "suite_prosody.h"
#include "xmpp_signin.h"

using talvix::test::BareXmppClient;
using talvix::test::CorlanRecorder;
using talvix::test::Jids;
using talvix::test::ProsodyOptions;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

namespace {

// Drives the label, hit-list and lecture managers through a live server and checks the events they
// raise, the beans they store and the requests in the server log. Each test calls a manager, pumps
// the event loop with WaitFor until the recorder has enough events of one type, then reads the
// results. The managers are singletons and the server is a static of the suite, so stored data is
// cleared before each sign-in and log checks compare counts with an earlier reading. The JSON here
// gives the server its users, labels and lectures, and the expected values below come from it.
const char* const kFixture = R"({
  "users": {"alice@localhost": {"name": "Alice", "sex": "1"}, "bob@localhost": {"name": "Bob", "nick": "Bobby"}},
  "labels": [
    {"name": "Portal", "label": "portal", "id": "31001", "order": "5", "url": "https://portal.example/"},
    {"name": "Reports", "label": "reports", "id": "31002", "order": "10", "url": "https://reports.example/"},
    {"name": "Help", "label": "help", "id": "31003", "order": "1", "url": "https://help.example/"}
  ],
  "lectures": [
    {"session": "bobs", "expert": "bob@localhost", "title": "Bob talks", "starttime": "9:00", "endtime": "10:00"},
    {"session": "alices", "expert": "alice@localhost", "title": "Alice talks", "starttime": "11:00", "endtime": "12:00"}
  ]
})";

// Moves on by one character after each hit, so overlapping matches count as well: "aa" is found
// twice in "aaa". The log checks use it as a difference between two readings.
size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class CorlanSession : public talvix::test::SuiteProsody<CorlanSession> {
public:
    static ProsodyOptions ServerOptions() { return talvix::test::SuiteServerOptions({"alice", "bob"}, kFixture); }

protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp only returns from that function. The macro makes
        // this one stop too, so nothing below runs without a server.
        ASSERT_NO_FATAL_FAILURE(SuiteProsody::SetUp());
        m_home = std::make_unique<talvix::test::TempAppHome>();
        // The managers outlive a single test. Labels left by an earlier one would keep
        // GetInterfacelabels from sending a request, and a leftover lecture would make Stored
        // report one that was not joined here.
        InterfaceLabelsManager::GetInstance()->PersisteClearlabels();
        LectureManager::GetInstance()->PersisteClearLecture();
        ASSERT_TRUE(SignInAlice());
        m_bob = Peer("bob");
        ASSERT_TRUE(m_bob);
    }
    void TearDown() override {
        // Bob goes first, then alice's session, and the temporary home last, so the directory
        // still exists while the session shuts down.
        m_bob.reset();
        DaxJabberJob::Release();
        m_home.reset();
    }

    static bool SignInAlice() { return talvix::test::SignIn(*s_server, "alice", talvix::test::kSuitePassword); }
    // The count is the total since the test began, not since this call. Waiting for a second event
    // of the same type therefore needs count 2; with 1 the wait would end at once on the old
    // event.
    bool WaitFor(wxEventType type, size_t count = 1) {
        return PumpUntil([&] { return m_events.Count(type) >= count; }, kSlowWaitMs);
    }
    /// Bob sends a lecture request and waits for its answer.
    std::string BobLecture(const std::string& id, const std::string& action, const std::string& session,
                           const std::string& users = "") {
        // The pieces are pasted in as they are, so the arguments must already be valid XML. Each
        // call in a test needs its own id, because the answer is recognised by the id alone.
        m_bob->Send("<iq type='set' id='" + id + "'><x xmlns='jabber:iq:lecture' action='" + action +
                    "'><sessionId>" + session + "</sessionId><myid>bob</myid>" + users + "</x></iq>");
        // Either quote style is accepted, since the serialiser on the other side may choose
        // either. The result is empty when no answer came in time, which callers check against "".
        return m_bob->WaitForIq([&](const std::string& iq) { return iq.find("id='" + id + "'") != std::string::npos ||
                                                                     iq.find("id=\"" + id + "\"") != std::string::npos; },
                                kSlowWaitMs);
    }
    // The result of the lookup is not looked at. For an unknown id the bean stays as constructed,
    // and callers see that through IsOK().
    LectureBean Stored(const wxString& id) {
        LectureBean b;
        LectureManager::GetInstance()->GetLectureBean(id, b);
        return b;
    }

    std::unique_ptr<talvix::test::TempAppHome> m_home;
    std::unique_ptr<BareXmppClient> m_bob;
    CorlanRecorder m_events;
};

}  // namespace

TEST_F(CorlanSession, LabelsAreAskedForWhileNoneAreStored) {
    const std::string request = "talvix-request get jabber:iq:getinterfacelabels from alice@localhost";
    const size_t before = Occurrences(s_server->Log(), request);
    InterfaceLabelsManager* labels = InterfaceLabelsManager::GetInstance();
    labels->GetInterfacelabels();
    ASSERT_TRUE(WaitFor(JabEVT_JABBER_INTERFACE_LABELS_DEFINE)) << s_server->Log();
    // The highest order comes first: Reports with 10, Portal with 5, Help with 1, although the
    // fixture lists Portal first.
    const LabelsStoreArray sorted = labels->PersisteGetLabelsByOrder();
    ASSERT_EQ(sorted.GetCount(), 3u);
    EXPECT_EQ(sorted[0].GetName(), "Reports");
    EXPECT_EQ(sorted[1].GetName(), "Portal");
    EXPECT_EQ(sorted[2].GetName(), "Help");
    EXPECT_EQ(sorted[0].GetIndex(), 31002);
    EXPECT_EQ(labels->PersisteGetUrlByIndex(31001), "https://portal.example/");

    // Stored labels: no second request (a hit-list round trip shows the
    // request would have arrived by now, the server answering in order).
    labels->GetInterfacelabels();
    HitListManager::GetInstance()->GetClientIP("bob");
    ASSERT_TRUE(WaitFor(JabEVT_JABBER_HITLIST_GETIP));
    EXPECT_EQ(Occurrences(s_server->Log(), request), before + 1);

    // Emptied (as on a lost connection): the next sign-in asks again.
    labels->PersisteClearlabels();
    // Releasing the job and signing in again makes a new session, while the recorder keeps its
    // events. That is why the wait below asks for a total of 2.
    DaxJabberJob::Release();
    ASSERT_TRUE(SignInAlice());
    labels->GetInterfacelabels();
    ASSERT_TRUE(WaitFor(JabEVT_JABBER_INTERFACE_LABELS_DEFINE, 2));
    EXPECT_EQ(Occurrences(s_server->Log(), request), before + 2);
}

TEST_F(CorlanSession, TwoLabelRequestsBeforeAReplySendTwo) {
    // Nothing is stored until a reply came: each call asks the server.
    const std::string request = "talvix-request get jabber:iq:getinterfacelabels from alice@localhost";
    InterfaceLabelsManager* labels = InterfaceLabelsManager::GetInstance();
    labels->PersisteClearlabels();
    const size_t before = Occurrences(s_server->Log(), request);
    labels->GetInterfacelabels();
    labels->GetInterfacelabels();
    // Waiting for both replies matters: after only the first, the store would hold three labels
    // even if the second reply were going to append its own.
    ASSERT_TRUE(WaitFor(JabEVT_JABBER_INTERFACE_LABELS_DEFINE, 2)) << s_server->Log();
    EXPECT_EQ(Occurrences(s_server->Log(), request), before + 2);
    EXPECT_EQ(labels->PersisteGetLabelsByOrder().GetCount(), 3u) << "the second reply replaces, not adds";
}

// Each of the three calls lacks one required field: the name for an address query, then the
// address and the name for an add. Only the complete query at the end may reach the server.
TEST_F(CorlanSession, HitListRequestsWithoutTheirFieldsSendNothing) {
    // The text leaves out the request type, so both address queries and adds are counted.
    const std::string hitList = "jabber:iq:financehitlist from alice@localhost";
    const size_t before = Occurrences(s_server->Log(), hitList);
    HitListManager* hits = HitListManager::GetInstance();
    hits->GetClientIP(wxEmptyString);
    HitListPeerBean noAddress;
    noAddress.SetPeerName("mallory");
    hits->ThrowintoHitList(noAddress);
    HitListPeerBean noName;
    noName.SetPeerIp("192.0.2.7");
    hits->ThrowintoHitList(noName);
    // A complete request after them: once its answer is here, any earlier one would have arrived.
    hits->GetClientIP("bob");
    ASSERT_TRUE(WaitFor(JabEVT_JABBER_HITLIST_GETIP)) << s_server->Log();
    EXPECT_EQ(Occurrences(s_server->Log(), hitList), before + 1) << s_server->Log();
    // An add is answered by either a success or a fail event, so the sum being zero rules out
    // both.
    EXPECT_EQ(m_events.Count(JabEVT_JABBER_HITLIST_ADDSUCCESS) + m_events.Count(JabEVT_JABBER_HITLIST_ADDFAIL), 0u);
}

TEST_F(CorlanSession, HitListAddsOnceAndAnswersAddresses) {
    HitListPeerBean peer;
    peer.SetPeerName("mallory");
    peer.SetPeerIp("192.0.2.7");
    // The angle brackets and the ampersand must be escaped on the way into the stanza; sent raw
    // they would break the XML stream and no answer would come.
    peer.SetDesc("phishing <links> & more");
    peer.SetDiscordProof(Jids({"mail 1", "mail 2"}));
    HitListManager* hits = HitListManager::GetInstance();
    hits->ThrowintoHitList(peer);
    ASSERT_TRUE(WaitFor(JabEVT_JABBER_HITLIST_ADDSUCCESS)) << s_server->Log();
    EXPECT_EQ(m_events.Last(JabEVT_JABBER_HITLIST_ADDSUCCESS)->peer.GetPeerName(), "mallory");
    // In the answer to an add, the address field of the bean carries the server's reason text and
    // not an address. The two fail cases below are told apart by it.
    EXPECT_EQ(m_events.Last(JabEVT_JABBER_HITLIST_ADDSUCCESS)->peer.GetPeerIp(), "listed");

    hits->ThrowintoHitList(peer);
    ASSERT_TRUE(WaitFor(JabEVT_JABBER_HITLIST_ADDFAIL));
    EXPECT_EQ(m_events.Last(JabEVT_JABBER_HITLIST_ADDFAIL)->peer.GetPeerIp(), "already listed");
    // A new name goes with the bad address, so the refusal cannot be for listing mallory twice.
    peer.SetPeerName("eve");
    peer.SetPeerIp("not an address");
    hits->ThrowintoHitList(peer);
    ASSERT_TRUE(WaitFor(JabEVT_JABBER_HITLIST_ADDFAIL, 2));
    EXPECT_EQ(m_events.Last(JabEVT_JABBER_HITLIST_ADDFAIL)->peer.GetPeerIp(), "not an IP address");

    hits->GetClientIP("bob");
    ASSERT_TRUE(WaitFor(JabEVT_JABBER_HITLIST_GETIP));
    EXPECT_EQ(m_events.Last(JabEVT_JABBER_HITLIST_GETIP)->peer.GetPeerName(), "bob");
    // Bob's client was connected from this machine in SetUp, hence the loopback address.
    EXPECT_EQ(m_events.Last(JabEVT_JABBER_HITLIST_GETIP)->peer.GetPeerIp(), "127.0.0.1");
}

TEST_F(CorlanSession, AliceInBobsLecture) {
    LectureManager* lectures = LectureManager::GetInstance();
    // Joining leads to an event that carries the session id as text and the members already
    // present, here just the expert, and it also stores the lecture with alice's role in it.
    lectures->JoinLecture("bobs");
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_AUDIENCE_COME)) << s_server->Log();
    const auto* come = m_events.Last(jabEVT_JABBER_AUDIENCE_COME);
    EXPECT_EQ(come->text, "bobs");
    ASSERT_EQ(come->users.size(), 1u);
    EXPECT_EQ(come->users[0].GetUserJid(), "bob@localhost");
    EXPECT_EQ(come->users[0].GetNick(), "Bobby");
    const LectureBean joined = Stored("bobs");
    EXPECT_EQ(joined.GetExpert(), "bob@localhost");
    EXPECT_EQ(joined.GetTitle(), "Bob talks");
    EXPECT_EQ(joined.GetFigure(), "audience");
    EXPECT_FALSE(joined.GetIsForbid());
    // The expert hears of the new member from the server.
    EXPECT_NE(m_bob->WaitForIq([](const std::string& iq) {
        return iq.find("action='add'") != std::string::npos && iq.find("alice@localhost") != std::string::npos;
    }, kSlowWaitMs), "");

    // The forbid names alice by user name alone, the kick further down by her full address. Both
    // forms have to reach her.
    EXPECT_NE(BobLecture("f1", "forbid", "bobs", "<user>alice</user>"), "");
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_AUDIENCE_FORBID));
    EXPECT_EQ(m_events.Last(jabEVT_JABBER_AUDIENCE_FORBID)->text, "bobs");

    EXPECT_NE(BobLecture("k1", "kick", "bobs", "<user>alice@localhost</user>"), "");
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_AUDIENCE_KICK));
    // A kick also removes the stored lecture, so the lookup leaves an empty bean.
    EXPECT_FALSE(Stored("bobs").IsOK());
}

TEST_F(CorlanSession, AliceRunsHerLecture) {
    LectureManager* lectures = LectureManager::GetInstance();
    // Bob joins before alice fetches her lecture, so the fetch below finds an audience of exactly
    // one.
    EXPECT_NE(BobLecture("j1", "add", "alices"), "");
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_AUDIENCE_ADD)) << s_server->Log();
    ASSERT_EQ(m_events.Last(jabEVT_JABBER_AUDIENCE_ADD)->users.size(), 1u);
    EXPECT_EQ(m_events.Last(jabEVT_JABBER_AUDIENCE_ADD)->users[0].GetUserJid(), "bob@localhost");

    lectures->FetchLecture("alices");
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_EXPERT_COME));
    const auto* come = m_events.Last(jabEVT_JABBER_EXPERT_COME);
    ASSERT_EQ(come->users.size(), 1u);
    EXPECT_EQ(come->users[0].GetUserJid(), "bob@localhost");
    EXPECT_EQ(Stored("alices").GetFigure(), "expert");
    // The audience's records are asked for in one request.
    EXPECT_TRUE(PumpUntil([] { return s_server->Log().find("talvix-userinfo bob@localhost") != std::string::npos; },
                          kSlowWaitMs));

    lectures->ForbidLecture("alices", Jids({"bob@localhost"}));
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_EXPERT_FORBID));
    EXPECT_NE(m_bob->WaitForIq([](const std::string& iq) { return iq.find("action='forbid'") != std::string::npos; },
                               kSlowWaitMs), "");
    lectures->GetForbidUser("alices");
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_EXPERT_GETFORBIDUSER));
    EXPECT_EQ(m_events.Last(jabEVT_JABBER_EXPERT_GETFORBIDUSER)->jids, Jids({"bob@localhost"}));
    // Bob has by now been reported twice, by the forbid and by the queried list. The stored list
    // must merge the two instead of appending.
    EXPECT_EQ(Stored("alices").GetForbidUsers(), Jids({"bob@localhost"})) << "one entry per user";

    EXPECT_NE(BobLecture("x1", "exit", "alices"), "");
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_AUDIENCE_DELETE));
    EXPECT_EQ(m_events.Last(jabEVT_JABBER_AUDIENCE_DELETE)->jids, Jids({"bob@localhost"}));

    lectures->DismissLecture("alices");
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_EXPERT_DISMISS));
    EXPECT_FALSE(Stored("alices").IsOK());

    // Not the expert, not a lecture: a fail reply changes nothing.
    const size_t before = m_events.seen.size();
    lectures->FetchLecture("bobs");
    lectures->JoinLecture("no-such");
    InterfaceLabelsManager::GetInstance()->GetInterfacelabels();  // answered after both, in order
    // No labels were requested earlier in this test and SetUp emptied the store, so the request
    // really goes out and this is its first event.
    ASSERT_TRUE(WaitFor(JabEVT_JABBER_INTERFACE_LABELS_DEFINE));
    EXPECT_EQ(m_events.seen.size(), before + 1);
}

TEST_F(CorlanSession, PushesFromAPeerAreRefused) {
    LectureManager* lectures = LectureManager::GetInstance();
    // The lecture must be stored first, or the forged kick would have nothing to remove and the
    // last checks would prove little.
    lectures->JoinLecture("bobs");
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_AUDIENCE_COME));
    const size_t before = m_events.seen.size();
    // One push for each manager: a kick, a hit-list success and a label. They go to alice's full
    // address with its resource, because the server handles an iq to a bare address itself instead
    // of passing it to the client.
    const char* const pushes[] = {
        "<iq type='set' to='alice@localhost/DAXJABBER' id='evil1'><x xmlns='jabber:iq:lecture' action='kick'>"
        "<figure>audience</figure><sessionId>bobs</sessionId></x></iq>",
        "<iq type='set' to='alice@localhost/DAXJABBER' id='evil2'><x xmlns='jabber:iq:financehitlist' action='add_success'>"
        "<peer><name>x</name></peer><reason>r</reason></x></iq>",
        "<iq type='set' to='alice@localhost/DAXJABBER' id='evil3'><x xmlns='jabber:iq:getinterfacelabels'>"
        "<url name='n' label='l' id='31001'>https://evil.example/</url></x></iq>",
    };
    for (const char* push : pushes) m_bob->Send(push);
    for (const char* id : {"evil1", "evil2", "evil3"}) {
        // Alice's client answers on this thread: keep it running while waiting.
        auto answered = [&](const std::string& iq) {
            return iq.find(std::string("'") + id + "'") != std::string::npos ||
                   iq.find(std::string("\"") + id + "\"") != std::string::npos;
        };
        // A timeout of 0 makes each look at bob's stanzas a mere poll, and PumpUntil runs alice's
        // loop between polls. A blocking wait here would stop the very client that has to answer.
        EXPECT_TRUE(PumpUntil([&] { return !m_bob->WaitForIq(answered, 0).empty(); }, kSlowWaitMs)) << id;
        // Reads the same answer a second time, which relies on WaitForIq still finding stanzas it
        // has already returned.
        const std::string answer = m_bob->WaitForIq(answered, 0);
        EXPECT_NE(answer.find("forbidden"), std::string::npos) << id << ": " << answer;
    }
    // Nothing may have leaked through: no event of any type, the lecture still stored, and no
    // label taken from the push.
    EXPECT_EQ(m_events.seen.size(), before);
    EXPECT_TRUE(Stored("bobs").IsOK());
    EXPECT_TRUE(InterfaceLabelsManager::GetInstance()->PersisteGetLabelsByOrder().IsEmpty());
}
