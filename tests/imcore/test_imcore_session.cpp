// The session against a real prosody on loopback: sign-in outcomes, TLS,
// IQ routing to providers and the sender rules.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <libxml/tree.h>
#include <wx/thread.h>

#include "ChatConfig.h"
#include "DaxJabberJob.h"
#include "Dax_xml_Configfile.h"
#include "IQProvider.h"
#include "IQProviderManager.h"
#include "JabberSession.h"
#include "MyWebManager.h"
#include "Packet_Iq.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "prosody_server.h"

using talvix::test::BareXmppClient;
using talvix::test::EventRecorder;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpUntil;
using talvix::test::kSanitizerSlowdown;
using talvix::test::kSlowWaitMs;

namespace {

// Has to match the key under "iq_replies" in the server fixture: the lecture tests register their
// provider under this constant, while the stanzas they send spell the namespace out.
const char* const kLectureNs = "jabber:iq:lecture";

// One IQ as the lecture provider read it, copied field by field so that a test can check it later
// without holding on to the packet.
struct SeenIq {
    wxString id;
    wxString from;
    wxString type;
    wxString firstChild;  // name of the payload's first child element
    wxString value;       // its text
    bool onGuiThread;
};
// Guards g_seen and also TestOrgProvider::g_orgReplies. It is not recursive, so Seen() must not be
// called while the lock is held.
std::mutex g_seenMutex;
std::vector<SeenIq> g_seen;
// Runs on across the tests and is not reset in SetUp, so a test has to compare it with a value it
// read earlier.
int g_providersMade = 0;

// Returns a copy made under the lock, so the caller can index it freely while further IQs arrive.
// A later call may return more entries.
std::vector<SeenIq> Seen() {
    std::lock_guard<std::mutex> lock(g_seenMutex);
    return g_seen;
}

}  // namespace

/// Records every IQ it is given, as a plug-in provider would read it.
class TestLectureProvider : public IQProvider {
public:
    TestLectureProvider() { ++g_providersMade; }
    // Takes the first child of the packet's node as the payload and that payload's first child as
    // the value: for <x><n>2</n></x> it stores firstChild "n" and value "2". The thread is noted
    // here, at the moment of the call, because a test looking later could not tell it.
    Packet_Iq* ParseIQ(Packet_Iq* packet) override {
        const wxXml2Node x = packet->GetNode().GetChildren();
        const wxXml2Node child = x.GetChildren();
        std::lock_guard<std::mutex> lock(g_seenMutex);
        g_seen.push_back(SeenIq{packet->GetRootId(), packet->GetRootFrom(), packet->GetRootType(), child.GetName(),
                                child.GetNodeContent(), wxThread::IsMain()});
        return nullptr;
    }
    bool DoWithIQ(Packet_Iq*) override { return true; }

private:
    wxDECLARE_DYNAMIC_CLASS(TestLectureProvider);
};
// Lets wxWidgets create the class from its name, which is how the tests refer to it:
// RegisterIQProvider gets the string "TestLectureProvider", not an object. The class therefore
// needs a default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(TestLectureProvider, IQProvider);

// Shares one server among the tests of the suite, since starting it is the costly part, while the
// application folder and the event recorder are made anew for each test. The usual course is
// SignIn or Connect, then WaitForEvents, then checks on m_recorder->records.
class ImCoreSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}, {"carol", "secret"}};
        // Carol is the account whose push stanzas, sent to localhost, make the server itself
        // deliver an IQ or close a session.
        o.pushers = {"carol@localhost"};
        // The values are chosen for the checks below: "evil" is a link that is not http(s), the
        // name of d2 holds characters that XML must escape, and the lecture namespace has three
        // replies, so a single get is answered with n = 1, 2 and 3.
        o.fixtureJson = R"json({
          "weblinks": {"notice": "https://intranet.example/notice", "evil": "javascript:alert(1)"},
          "servers": [{"name": "Main", "address": "192.0.2.10", "port": 5222, "kind": "local"}],
          "departments": [{"id": "d1", "name": "Sales", "parent": "", "order": "1"},
                          {"id": "d2", "name": "Sales & Support <EU>", "parent": "d1", "order": "2"}],
          "users": {"alice@localhost": {"name": "Alice", "title": "Lead", "depart": "d1", "order": "1"},
                    "bob@localhost": {"name": "Bob", "depart": "d2", "order": "2"}},
          "iq_replies": {"jabber:iq:lecture": [
            "<x xmlns='jabber:iq:lecture'><n>1</n></x>",
            "<x xmlns='jabber:iq:lecture'><n>2</n></x>",
            "<x xmlns='jabber:iq:lecture'><n>3</n></x>"]}})json";
        s_server = std::make_unique<ProsodyServer>(o);
        // s_server stays set even when the start fails, which is why SetUp asks IsRunning() as
        // well as testing the pointer.
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_server && s_server->IsRunning());
        m_home = std::make_unique<talvix::test::TempAppHome>();
        m_recorder = std::make_unique<EventRecorder>();
        // g_seen outlives a single test, so entries left by the previous one would satisfy the
        // next wait too early. The organisation replies are not cleared here; their test does that
        // itself.
        std::lock_guard<std::mutex> lock(g_seenMutex);
        g_seen.clear();
    }
    void TearDown() override {
        // The job goes first because releasing it joins the session thread. The recorder and the
        // folder must still exist while that thread can produce events or use files.
        DaxJabberJob::Release();
        m_recorder.reset();
        m_home.reset();
    }

    /// Writes settings and a profile as the login panel does, and starts the sign-in.
    bool Connect(const ProsodyServer& server, const wxString& user, const wxString& password, bool trustCa = true) {
        // The settings and the profile have to be in place before JabberSessionConnect at the end,
        // which is given no arguments and works from what is stored here.
        SetConfig_SelectServer(1);
        SetConfig_ServerIP("127.0.0.1");
        SetConfig_ServerPort(wxString::Format("%d", server.Port()));
        SetConfig_XmppDomain(server.Domain());
        SetConfig_CAFile(trustCa ? wxString(server.CaFile()) : wxString());
        DaxJabberJob* job = DaxJabberJob::GetInstance();
        Dax_xml_Configfile* profiles = job->GetConfigFile();
        profiles->CreateProfile(user + "@127.0.0.1");
        profiles->SelectProfile(profiles->GetFirstProfile());
        profiles->Selected_SetResource("DAXJABBER");
        profiles->Selected_SetPriority("5");
        profiles->SaveConfigfile();
        job->RefreshFile();
        job->SetMyPassWord(password);
        // True means only that the attempt has started. A wrong password also gives true here, and
        // the outcome follows as an event.
        return job->JabberSessionConnect();
    }

    // Counts the records since SetUp, not new ones, and takes none away: after waiting for 1, the
    // next event is awaited with 2.
    bool WaitForEvents(size_t n, int ms = kSlowWaitMs) {
        return PumpUntil([&] { return m_recorder->records.size() >= n; }, ms);
    }

    // Looks at records[0], so it has to be the first sign-in of a test. False covers three cases
    // alike: the start was refused, no event came in time, or the first event was not a success.
    bool SignIn(const wxString& user = "alice") {
        if (!Connect(*s_server, user, "secret")) return false;
        if (!WaitForEvents(1)) return false;
        return m_recorder->records[0].type == jabEVT_JABBER_LOGIN_SUCCESS;
    }

    // Builds the client without connecting it; the caller still has to call SignIn on it. The
    // resource matters when the user is alice, because "DAXJABBER" is the one Connect gives the
    // session under test.
    std::unique_ptr<BareXmppClient> Other(const std::string& user, const std::string& resource = "test") {
        auto c = std::make_unique<BareXmppClient>(user, "localhost", "secret", resource, "127.0.0.1", s_server->Port(),
                                                  s_server->CaFile());
        return c;
    }

    /// Waits, running the GUI thread's events, until `peer` received an iq with this id.
    static std::string AwaitIq(BareXmppClient& peer, const std::string& id) {
        std::string found;
        // Matches the attribute in single quotes, so the peer's stanza text has to be written that
        // way for the search to find it.
        const std::string needle = "id='" + id + "'";
        PumpUntil(
            [&] {
                // With a timeout of 0 this looks only at what has already come in, so PumpUntil
                // can go on running GUI events between tries. Blocking here would hold up the
                // session under test, whose IQs are handled on this thread.
                found = peer.WaitForIq([&](const std::string& iq) { return iq.find(needle) != std::string::npos; }, 0);
                return !found.empty();
            },
            kSlowWaitMs);
        // Empty when no matching iq came in time; the caller has to check for that.
        return found;
    }

    static std::unique_ptr<ProsodyServer> s_server;
    std::unique_ptr<talvix::test::TempAppHome> m_home;
    std::unique_ptr<EventRecorder> m_recorder;
};
std::unique_ptr<ProsodyServer> ImCoreSession::s_server;

TEST_F(ImCoreSession, SignInSucceedsOnGuiThreadWithBoundJid) {
    ASSERT_TRUE(SignIn()) << s_server->Log();
    const auto& r = m_recorder->records[0];
    EXPECT_TRUE(r.onGuiThread);
    EXPECT_EQ(DaxJabberJob::GetInstance()->GetMyJid(), "alice@localhost/DAXJABBER");
    EXPECT_EQ(DaxJabberJob::GetInstance()->GetServername(), "localhost");
    EXPECT_TRUE(DaxJabberJob::GetInstance()->IsConnected());
    // The user's folder sits below the users folder of the application folder.
    EXPECT_TRUE(DaxJabberJob::GetInstance()->GetUserLocal().StartsWith(wxString(m_home->Dir()) + "/users/"));
    ASSERT_NE(PresenceManager::GetInstance()->GetMyPresence(), nullptr);
    EXPECT_EQ(PresenceManager::GetInstance()->GetMyPresence()->GetType(), PTYPE_AVAILABLE);

    // Ending a session that is signed in does give an event, with the text "logout". Ending one
    // still signing in gives none, as DisconnectDuringSignInGivesNoEvent checks.
    DaxJabberJob::GetInstance()->JabberSessionDisconnect("");
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(m_recorder->records[1].type, jabEVT_JABBER_CONNECTION_LOST);
    EXPECT_EQ(m_recorder->records[1].text, "logout");
    EXPECT_EQ(PresenceManager::GetInstance()->GetMyPresence()->GetType(), PTYPE_OFFLINE);
}

TEST_F(ImCoreSession, WebLinksFetchedAfterSignIn) {
    // Links from an earlier sign-in may still be held, and with them the wait below would end
    // before this session had fetched anything.
    MyWebManager::GetInstance()->Clear();
    ASSERT_TRUE(SignIn());
    // The two checks for empty results come after this wait, since before the links arrive they
    // would hold for the wrong reason.
    ASSERT_TRUE(PumpUntil([] { return !MyWebManager::GetInstance()->GetURL("notice", "", "", "").empty(); }, kSlowWaitMs));
    EXPECT_EQ(MyWebManager::GetInstance()->GetURL("notice", "", "", ""), "https://intranet.example/notice");
    EXPECT_EQ(MyWebManager::GetInstance()->GetURL("evil", "", "", ""), "");  // not http(s): refused
    EXPECT_EQ(MyWebManager::GetInstance()->GetURL("missing", "", "", ""), "");
}

TEST_F(ImCoreSession, NextPresenceIsEnteredAtSignIn) {
    // Has to be set before the sign-in, which then enters as away instead of available.
    PresenceManager::GetInstance()->SetNextPresence(PTYPE_AWAY);
    ASSERT_TRUE(SignIn());
    EXPECT_EQ(PresenceManager::GetInstance()->GetMyPresence()->GetType(), PTYPE_AWAY);
    PresenceManager::GetInstance()->SetMyPresence(PTYPE_AVAILABLE);
    EXPECT_EQ(PresenceManager::GetInstance()->GetMyPresence()->GetType(), PTYPE_AVAILABLE);
    // Puts the default back, so that a later sign-in does not enter as away.
    PresenceManager::GetInstance()->SetNextPresence(PTYPE_AVAILABLE);
    EXPECT_TRUE(DaxJabberJob::GetInstance()->IsConnected());
}

TEST_F(ImCoreSession, WrongPasswordIsLoginError) {
    ASSERT_TRUE(Connect(*s_server, "alice", "not-the-password"));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(m_recorder->records[0].type, jabEVT_JABBER_LOGIN_ERROR);
    EXPECT_EQ(m_recorder->records[0].code, LOGIN_ERROR_AUTH);
    EXPECT_FALSE(DaxJabberJob::GetInstance()->IsConnected());
}

TEST_F(ImCoreSession, ServerNotRunningIsLoginFailed) {
    // Stays in scope to the end of the test, so its port is held for as long as the session may
    // try it.
    const talvix::test::RefusingPort down;
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort(wxString::Format("%d", down.Port()));
    SetConfig_XmppDomain("localhost");
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    job->GetConfigFile()->CreateProfile("alice@127.0.0.1");
    job->GetConfigFile()->SelectProfile(job->GetConfigFile()->GetFirstProfile());
    job->SetMyPassWord("secret");
    ASSERT_TRUE(job->JabberSessionConnect());
    ASSERT_TRUE(WaitForEvents(1));
    // A server that cannot be reached is reported as a lost connection with the text
    // "loginfailed". LOGIN_ERROR is what the tests expect when the password or the TLS check
    // fails.
    EXPECT_EQ(m_recorder->records[0].type, jabEVT_JABBER_CONNECTION_LOST);
    EXPECT_EQ(m_recorder->records[0].text, "loginfailed");
}

TEST_F(ImCoreSession, NothingStartsWithoutAccountOrServer) {
    SetConfig_ServerIP("");
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    // The refusal shows in the return value, and the state stays 0, so there is no event to wait
    // for.
    EXPECT_FALSE(job->JabberSessionConnect());
    EXPECT_EQ(job->GetSessionState(), 0);
}

TEST_F(ImCoreSession, ServerStoppedAfterSignInIsServerClosed) {
    ProsodyOptions o;
    o.users = {{"alice", "secret"}};
    // A server of its own, because stopping the shared one would make the following tests fail in
    // SetUp.
    ProsodyServer own(o);
    ASSERT_TRUE(own.Start()) << own.Error();
    ASSERT_TRUE(Connect(own, "alice", "secret"));
    ASSERT_TRUE(WaitForEvents(1));
    ASSERT_EQ(m_recorder->records[0].type, jabEVT_JABBER_LOGIN_SUCCESS);
    own.Stop();
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(m_recorder->records[1].type, jabEVT_JABBER_CONNECTION_LOST);
    EXPECT_EQ(m_recorder->records[1].text, "serverClosed");
}

TEST_F(ImCoreSession, SecondSessionOfSameResourceIsConflict) {
    ASSERT_TRUE(SignIn());
    // Same user and same resource as the session under test, so both claim the JID
    // alice@localhost/DAXJABBER and the server ends the older session.
    auto intruder = Other("alice", "DAXJABBER");
    ASSERT_TRUE(intruder->SignIn(kSlowWaitMs));
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(m_recorder->records[1].type, jabEVT_JABBER_CONNECTION_LOST);
    EXPECT_EQ(m_recorder->records[1].text, "conflict");
}

TEST_F(ImCoreSession, CertificateOfUnknownCaRefusedThenAcceptedWithItsCa) {
    ASSERT_TRUE(Connect(*s_server, "alice", "secret", /*trustCa=*/false));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(m_recorder->records[0].type, jabEVT_JABBER_LOGIN_ERROR);
    EXPECT_EQ(m_recorder->records[0].code, LOGIN_ERROR_TLS);

    // Only the CA setting changes. Profile and password are still those Connect stored, so the
    // retry needs no more than JabberSessionConnect.
    SetConfig_CAFile(s_server->CaFile());
    ASSERT_TRUE(DaxJabberJob::GetInstance()->JabberSessionConnect());
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(m_recorder->records[1].type, jabEVT_JABBER_LOGIN_SUCCESS);
}

TEST_F(ImCoreSession, PlainStreamOnlyWhenAllowedAndLoopback) {
    ProsodyOptions o;
    o.tls = false;
    o.users = {{"alice", "secret"}};
    ProsodyServer plain(o);
    ASSERT_TRUE(plain.Start()) << plain.Error();
    // TLS is required by default: a server without it is refused.
    ASSERT_TRUE(Connect(plain, "alice", "secret"));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(m_recorder->records[0].type, jabEVT_JABBER_LOGIN_ERROR);
    EXPECT_EQ(m_recorder->records[0].code, LOGIN_ERROR_TLS);

    // The same server that was refused above is now accepted; nothing but this setting differs
    // between the two attempts.
    SetConfig_AllowPlainStream(true);
    ASSERT_TRUE(DaxJabberJob::GetInstance()->JabberSessionConnect());
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(m_recorder->records[1].type, jabEVT_JABBER_LOGIN_SUCCESS);
}

TEST_F(ImCoreSession, DisconnectDuringSignInGivesNoEvent) {
    ASSERT_TRUE(Connect(*s_server, "alice", "secret"));
    DaxJabberJob::GetInstance()->JabberSessionDisconnect("");
    // False is the wanted result: the full 1500 ms pass without an event.
    EXPECT_FALSE(PumpUntil([&] { return !m_recorder->records.empty(); }, 1500));
    EXPECT_EQ(DaxJabberJob::GetInstance()->GetSessionState(), 0);
}

TEST_F(ImCoreSession, CancelWhileServerDoesNotAnswerIsPromptAndSilent) {
    // A listener whose accept queue is full: further connects wait unanswered.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    // The port was left at 0 for bind, so the system picked one. Reading it back into addr gives
    // the fillers and the client setting the real port.
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    ASSERT_EQ(listen(listener, 0), 0);
    // These use up the places in the queue. On Linux a backlog of 0 still admits one connection,
    // so several are opened. They are non-blocking because connect would otherwise hang here on
    // the full queue, and its result is ignored for the same reason.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(fd);
    }
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort(wxString::Format("%d", ntohs(addr.sin_port)));
    SetConfig_XmppDomain("localhost");
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    job->GetConfigFile()->CreateProfile("alice@127.0.0.1");
    job->GetConfigFile()->SelectProfile(job->GetConfigFile()->GetFirstProfile());
    ASSERT_TRUE(job->JabberSessionConnect());
    // The predicate never holds, so this simply runs events for 300 ms, giving the session thread
    // time to get into its connect.
    PumpUntil([] { return false; }, 300);
    // The measured time covers the disconnect and the join in Release, so a thread still stuck in
    // connect would show up here.
    const auto start = std::chrono::steady_clock::now();
    job->JabberSessionDisconnect("");
    DaxJabberJob::Release();  // joins the session thread
    // Well under the 15 s connect limit it would otherwise wait out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2) * kSanitizerSlowdown);
    // Events posted before the join may still be queued, so they get a chance to arrive before the
    // recorder is found empty.
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(m_recorder->records.empty());
    for (int fd : fillers) close(fd);
    close(listener);
}

TEST_F(ImCoreSession, ServerAskingForNewerClientGives621) {
    ASSERT_TRUE(SignIn());
    auto carol = Other("carol");
    ASSERT_TRUE(carol->SignIn(kSlowWaitMs));
    // The push makes the server close alice's stream with an extra condition, client-too-old. The
    // client reports this as a login error with its own code, although it was already signed in,
    // and not as a lost connection.
    carol->Send("<iq type='set' to='localhost' id='k1'><push xmlns='urn:talvix:push'>"
                "<close-session jid='alice@localhost/DAXJABBER' condition='policy-violation' app='client-too-old'/>"
                "</push></iq>");
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(m_recorder->records[1].type, jabEVT_JABBER_LOGIN_ERROR);
    EXPECT_EQ(m_recorder->records[1].code, LOGIN_ERROR_CLIENT_TOO_OLD);
}

TEST_F(ImCoreSession, RawIqRepliesAllReachTheProviderOnGuiThread) {
    ASSERT_TRUE(DaxJabberJob::GetInstance()->RegisterIQProvider(kLectureNs, "TestLectureProvider"));
    ASSERT_TRUE(SignIn());
    // Taken after registration and sign-in, so a provider already made by then is not counted.
    // That is why the check at the end allows 0 as well as 1.
    const int madeBefore = g_providersMade;
    // One get brings three results with the same id, lec-1. The second and third must still reach
    // the provider, although the id has been answered by then.
    ASSERT_TRUE(DaxJabberJob::GetInstance()->StringSend(
        "<iq type=\"get\" id=\"lec-1\" to=\"localhost\"><x xmlns=\"jabber:iq:lecture\"/></iq>"));
    ASSERT_TRUE(PumpUntil([] { return Seen().size() >= 3; }, kSlowWaitMs)) << s_server->Log();
    const auto seen = Seen();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].id, "lec-1");
        EXPECT_EQ(seen[i].type, "result");
        EXPECT_EQ(seen[i].firstChild, "n");
        // The replies must keep the fixture's order: i = 0 expects "1" and i = 2 expects "3".
        EXPECT_EQ(seen[i].value, wxString::Format("%zu", i + 1));
        EXPECT_TRUE(seen[i].onGuiThread);
    }
    // One long-lived provider serves every reply.
    EXPECT_LE(g_providersMade - madeBefore, 1);
}

TEST_F(ImCoreSession, PluginPushFromAnotherUserIsRefused) {
    ASSERT_TRUE(DaxJabberJob::GetInstance()->RegisterIQProvider(kLectureNs, "TestLectureProvider"));
    ASSERT_TRUE(SignIn());
    auto bob = Other("bob");
    ASSERT_TRUE(bob->SignIn(kSlowWaitMs));
    bob->Send("<iq type='set' to='alice@localhost/DAXJABBER' id='evil-1'><x xmlns='jabber:iq:lecture'><n>9</n></x></iq>");
    const std::string reply = AwaitIq(*bob, "evil-1");
    ASSERT_FALSE(reply.empty());
    EXPECT_NE(reply.find("type='error'"), std::string::npos) << reply;
    EXPECT_NE(reply.find("forbidden"), std::string::npos) << reply;
    // Bob already has his error by now. The extra 100 ms let an IQ that was wrongly passed on as
    // well reach the provider before the list is checked.
    PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(Seen().empty());
}

TEST_F(ImCoreSession, PluginPushFromServerIsHandledAndAnswered) {
    ASSERT_TRUE(DaxJabberJob::GetInstance()->RegisterIQProvider(kLectureNs, "TestLectureProvider"));
    ASSERT_TRUE(SignIn());
    auto carol = Other("carol");
    ASSERT_TRUE(carol->SignIn(kSlowWaitMs));
    // The outer iq is carol's, but the inner one is sent by the server, so alice sees it come from
    // localhost. That sender is what sets it apart from bob's set, which is answered with
    // forbidden.
    carol->Send("<iq type='set' to='localhost' id='p1'><push xmlns='urn:talvix:push'>"
                "<iq type='set' to='alice@localhost/DAXJABBER' id='srv-1'><x xmlns='jabber:iq:lecture'><n>7</n></x></iq>"
                "</push></iq>");
    ASSERT_TRUE(PumpUntil([] { return !Seen().empty(); }, kSlowWaitMs));
    EXPECT_EQ(Seen()[0].from, "localhost");
    EXPECT_EQ(Seen()[0].value, "7");
}

/// Keeps the last organisation reply it was given, as text.
class TestOrgProvider : public IQProvider {
public:
    // Appends the payload as written-out XML and not as parsed values, so the test can see the
    // escaping too. Entries stand in order of arrival.
    Packet_Iq* ParseIQ(Packet_Iq* packet) override {
        std::lock_guard<std::mutex> lock(g_seenMutex);
        g_orgReplies.push_back(packet->GetNode().GetChildren().ToString());
        return nullptr;
    }
    // Static because the test registers the class by name and never holds the object itself.
    static std::vector<wxString> g_orgReplies;

private:
    wxDECLARE_DYNAMIC_CLASS(TestOrgProvider);
};
std::vector<wxString> TestOrgProvider::g_orgReplies;
wxIMPLEMENT_DYNAMIC_CLASS(TestOrgProvider, IQProvider);

TEST_F(ImCoreSession, OrganisationProtocolAnsweredFromFixture) {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    // One class serves the three namespaces and does not record which one a reply belongs to. The
    // test tells them apart by position: r[0] servers, r[1] userinfo, r[2] departments, in the
    // order of the requests below.
    for (const char* ns : {"jabber:iq:talvix:servers", "jabber:iq:talvix:userinfo", "jabber:iq:talvix:departments"})
        ASSERT_TRUE(job->RegisterIQProvider(ns, "TestOrgProvider"));
    TestOrgProvider::g_orgReplies.clear();
    ASSERT_TRUE(SignIn());
    job->StringSend("<iq type='get' id='o1' to='localhost'><query xmlns='jabber:iq:talvix:servers'/></iq>");
    job->StringSend("<iq type='get' id='o2' to='localhost'><query xmlns='jabber:iq:talvix:userinfo'/></iq>");
    job->StringSend("<iq type='get' id='o3' to='localhost'><query xmlns='jabber:iq:talvix:departments' depart='d2'/></iq>");
    ASSERT_TRUE(PumpUntil(
        [] {
            std::lock_guard<std::mutex> lock(g_seenMutex);
            return TestOrgProvider::g_orgReplies.size() >= 3;
        },
        kSlowWaitMs));
    // Held to the end of the test because r refers to the shared vector itself, not to a copy.
    // Running GUI events from here on could block in ParseIQ.
    std::lock_guard<std::mutex> lock(g_seenMutex);
    const auto& r = TestOrgProvider::g_orgReplies;
    EXPECT_NE(r[0].Find("address=\"192.0.2.10\""), wxNOT_FOUND) << r[0];
    EXPECT_NE(r[1].Find("name=\"Alice\""), wxNOT_FOUND) << r[1];
    EXPECT_NE(r[1].Find("title=\"Lead\""), wxNOT_FOUND) << r[1];
    // Only department d2 and its users; names arrive escaped and intact.
    EXPECT_NE(r[2].Find("Sales &amp; Support &lt;EU&gt;"), wxNOT_FOUND) << r[2];
    EXPECT_NE(r[2].Find("jid=\"bob@localhost\""), wxNOT_FOUND) << r[2];
    // Alice belongs to d1, the parent of d2, so her absence shows that asking for d2 does not
    // bring in the users above it.
    EXPECT_EQ(r[2].Find("jid=\"alice@localhost\""), wxNOT_FOUND) << r[2];
}

TEST_F(ImCoreSession, UnknownNamespaceGetsServiceUnavailable) {
    ASSERT_TRUE(SignIn());
    auto bob = Other("bob");
    ASSERT_TRUE(bob->SignIn(kSlowWaitMs));
    // No provider is registered for this namespace, and the get still has to be answered, or bob
    // would wait in vain. The session must survive it too.
    bob->Send("<iq type='get' to='alice@localhost/DAXJABBER' id='u-1'><q xmlns='urn:example:nothing'/></iq>");
    const std::string reply = AwaitIq(*bob, "u-1");
    EXPECT_NE(reply.find("service-unavailable"), std::string::npos) << reply;
    EXPECT_TRUE(DaxJabberJob::GetInstance()->IsConnected());
}

TEST_F(ImCoreSession, StringSendIsSafeFromWorkerThreadsAndRefusesNonStanzas) {
    ASSERT_TRUE(DaxJabberJob::GetInstance()->RegisterIQProvider(kLectureNs, "TestLectureProvider"));
    ASSERT_TRUE(SignIn());
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    // Neither text is a complete stanza: here <x> and <iq> are never closed, and the next one is a
    // stream tag. Both are refused by the return value.
    EXPECT_FALSE(job->StringSend("<iq type='get' id='broken'><x xmlns='jabber:iq:lecture'>"));
    EXPECT_FALSE(job->StringSend("<stream:stream/>"));
    std::atomic<bool> sent{false};
    std::thread worker([&] {
        // The result goes into an atomic and is asserted after the join, since a fatal assertion
        // in here would leave only the lambda and not the test.
        sent = job->StringSend("<iq type='get' id='thr-1' to='localhost'><x xmlns='jabber:iq:lecture'/></iq>");
        EXPECT_FALSE(job->GetUserLocal().empty());
    });
    worker.join();
    ASSERT_TRUE(sent);
    // Three, because the fixture answers the single get from the worker with three replies.
    ASSERT_TRUE(PumpUntil([] { return Seen().size() >= 3; }, kSlowWaitMs));
    EXPECT_TRUE(job->IsConnected());
}

namespace {

/// What the core's session hands on, kept until the test takes it as the GUI thread would.
class SlowReceiver {
public:
    // The callback holds a plain pointer to this object, so the receiver must outlive the session
    // using it. It stores the outcome and leaves the backlog alone; the outcome goes on counting
    // as waiting until Take is called.
    chatkernel::JabberSession::ResultFn Callback() {
        return [this](chatkernel::SessionResult&& r) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_handedOn.push_back(std::move(r));
        };
    }
    // Counts everything handed on so far, taken or not, because entries are not removed.
    size_t HandedOn() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_handedOn.size();
    }
    /// Takes up to `n` outcomes off the backlog, in the order they came.
    void Take(chatkernel::ReceiveBacklog& backlog, size_t n) {
        // Moves an index forward and leaves the entries in place, so Kinds and Text still reach
        // them afterwards. It stops early when fewer than n are there: with 40 handed on and 37
        // taken, asking for 37 takes 3.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (; n > 0 && m_taken < m_handedOn.size(); --n, ++m_taken)
            backlog.Take(chatkernel::ReceiveBacklog::SizeOf(m_handedOn[m_taken]));
    }
    size_t Taken() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_taken;
    }
    std::vector<chatkernel::SessionResult::Kind> Kinds() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<chatkernel::SessionResult::Kind> kinds;
        for (const auto& r : m_handedOn) kinds.push_back(r.kind);
        return kinds;
    }
    /// The stanza's text, or its document written out (messages come so).
    std::string Text(size_t i) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        const chatkernel::SessionResult& r = m_handedOn.at(i);
        if (!r.document) return r.text;
        xmlChar* dumped = nullptr;
        int size = 0;
        // libxml2 allocates the buffer, so it is copied into the string and then released with
        // xmlFree.
        xmlDocDumpMemory(r.document.get(), &dumped, &size);
        const std::string text(reinterpret_cast<const char*>(dumped), size);
        xmlFree(dumped);
        return text;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<chatkernel::SessionResult> m_handedOn;
    size_t m_taken = 0;
};

template <class Pred>
bool WaitFor(Pred done, int timeoutMs = kSlowWaitMs) {
    // Unlike PumpUntil this runs no GUI events, which suits a session whose outcomes come through
    // the callback. The condition is tested before the deadline, so it runs at least once, and it
    // may do work of its own, as the draining loop below does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

TEST_F(ImCoreSession, AReceiverFallingBehindStopsTheReadingAndLosesNothing) {
    // Declared before the session and so destroyed after it, since the session's callback points
    // to it.
    SlowReceiver receiver;
    chatkernel::JabberSession session(receiver.Callback());
    chatkernel::ReceiveBacklog& backlog = *session.Backlog();
    chatkernel::SessionParams p;
    p.user = "alice";
    p.domain = "localhost";
    p.host = "127.0.0.1";
    p.port = s_server->Port();
    p.resource = "core";
    p.password = "secret";
    p.caFiles = {s_server->CaFile()};
    session.Connect(p, 1);
    ASSERT_TRUE(WaitFor([&] { return receiver.HandedOn() == 1; }));
    ASSERT_EQ(receiver.Kinds()[0], chatkernel::SessionResult::SignedIn) << receiver.Text(0);
    // Takes the sign-in outcome off, so the flood starts with nothing waiting.
    receiver.Take(backlog, 1);

    auto bob = Other("bob");
    ASSERT_TRUE(bob->SignIn(kSlowWaitMs));
    // Must be well above one and a half times kMaxStanzas: the first pause uses up the bound, and
    // the second needs another half of it. With fewer messages the wait for a second pause would
    // time out.
    constexpr size_t kFlood = 10000;
    std::string burst;
    for (size_t i = 0; i < kFlood; ++i)
        burst += "<message to='alice@localhost/core' type='chat'><body>n" + std::to_string(i) + "</body></message>";
    bob->Send(burst);

    // Nothing taken: the session hands on up to the bound, then reads no more.
    ASSERT_TRUE(WaitFor([&] { return backlog.Pauses() >= 1; }));
    const size_t bound = chatkernel::ReceiveBacklog::kMaxStanzas;
    const size_t handedOn = receiver.HandedOn();
    EXPECT_EQ(backlog.Waiting(), bound);
    // The same figure from the receiver's side: handed on less taken must agree with the backlog's
    // own count.
    EXPECT_EQ(handedOn - receiver.Taken(), bound);
    // Still so a few seconds later: the server keeps the rest.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        // Nothing is taken during these two seconds, so a single further outcome would mean the
        // reading had not stopped.
        ASSERT_EQ(receiver.HandedOn(), handedOn);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // Worked down to half, the reading resumes until the bound stops it
    // again. Waited for, not raced for: how many pauses a steady taker meets
    // depends on which of the two threads is faster.
    receiver.Take(backlog, bound / 2);
    ASSERT_TRUE(WaitFor([&] { return backlog.Pauses() >= 2; }, kSlowWaitMs * kSanitizerSlowdown));
    EXPECT_EQ(backlog.Waiting(), bound);

    // Taken a little at a time, everything comes, in order, the session signed in throughout.
    const size_t takenAtOnce = 37;
    const std::string lastBody = "<body>n" + std::to_string(kFlood - 1) + "</body>";
    ASSERT_TRUE(WaitFor([&] {
        receiver.Take(backlog, takenAtOnce);
        EXPECT_LE(backlog.Waiting(), bound);
        const size_t n = receiver.HandedOn();
        // Done when nothing is left to take and the newest outcome is the last message, n9999. An
        // empty backlog alone would not do, as it can also occur while more is on its way. The
        // sign-in outcome makes n at least 1, so n - 1 is valid.
        return receiver.Taken() == n && receiver.Text(n - 1).find(lastBody) != std::string::npos;
    }, 4 * kSlowWaitMs * kSanitizerSlowdown));
    EXPECT_LE(backlog.PeakWaiting(), bound);
    EXPECT_GE(backlog.Pauses(), 2u);
    const std::vector<chatkernel::SessionResult::Kind> kinds = receiver.Kinds();
    size_t next = 0;
    // Starts at 1 because entry 0 is the sign-in checked above.
    for (size_t i = 1; i < kinds.size(); ++i) {
        ASSERT_NE(kinds[i], chatkernel::SessionResult::Closed) << receiver.Text(i);
        if (kinds[i] != chatkernel::SessionResult::Message) continue;
        // next moves on only for messages, so other outcomes may stand between them. A message
        // that is missing, doubled or out of place fails here: if n5 were lost, n6 would be
        // compared with <body>n5</body>.
        ASSERT_NE(receiver.Text(i).find("<body>n" + std::to_string(next) + "</body>"), std::string::npos)
            << receiver.Text(i);
        ++next;
    }
    // The loop alone would also pass if the messages broke off early; the count shows that all
    // 10000 came.
    EXPECT_EQ(next, kFlood);
    EXPECT_TRUE(session.IsSignedIn());
    EXPECT_EQ(backlog.Waiting(), 0u);
}
