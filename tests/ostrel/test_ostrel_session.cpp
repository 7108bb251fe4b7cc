// The customer plug-in end to end: a client signed in through the real IM
// core talks to the real prosody of the test rig; bob is a second client,
// and a pusher account sends what the server pushes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/filesys.h>

#include "ChatConfig.h"
#include "DaxJabberJob.h"
#include "IQProviderManager.h"
#include "OstrelManager.h"
#include "OtherPasswordProvider.h"
#include "PasswordPostForms.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "ostrel_fixture.h"
#include "prosody_server.h"
#include "recorder_desktop.h"
#include "xmpp_signin.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::OstrelEvents;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;
using talvix::test::RecorderDesktop;
using talvix::test::RecordingHook;

namespace {

// Holds a space and all five characters that HtmlAttribute resolves, so a page that left one of
// them unescaped would not read back equal. kFixture repeats the value under other_passwords;
// change both together.
const char* const kAlicePassword = "p&ss<w\"rd' >";
// The & in the query makes the form's action need escaping too. The scheme matters: the http
// address used further down is refused before a request goes out.
const char* const kAppUrl = "https://apps.example.org/sign-in?next=/home&lang=en";

// Served by the rig's prosody and matched literally by the tests: the three labels, the history
// page's "Hello" and its resource "1", and carol's empty password. In this raw string the
// backslash before the quote belongs to the JSON, so alice's password equals kAlicePassword once
// parsed.
const char* const kFixture = R"({
  "users": {"alice@localhost": {"name": "Alice"}, "bob@localhost": {"name": "Bob"}},
  "msgtypes": [{"typeId": "1", "label": "Notice"}, {"typeId": "2", "label": "Task & <Todo>"},
               {"typeId": "3", "label": "Meeting"}],
  "history_page": {"chattype": "groupchat", "title": "Room", "defaultTopMessage": "Hello", "resource": "1"},
  "other_passwords": {"alice@localhost": "p&ss<w\"rd' >", "carol@localhost": ""}
})";

// A file that cannot be opened gives an empty string rather than an error, so a missing page shows
// up in the comparisons of its content.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The value of the first attribute `name` in `html`, HTML entities resolved.
std::string HtmlAttribute(const std::string& html, const std::string& element, const std::string& name) {
    const size_t at = html.find("<" + element);
    if (at == std::string::npos) return "<none>";
    const size_t start = html.find(name + "=\"", at);
    if (start == std::string::npos) return "<none>";
    // Skips the name, the equals sign and the opening quote: for action, 6 + 2 = 8 characters. The
    // value then runs to the next double quote, which works because a quote inside it is written
    // as &quot;.
    const size_t from = start + name.size() + 2;
    const std::string raw = html.substr(from, html.find('"', from) - from);
    std::string out;
    for (size_t i = 0; i < raw.size();) {
        // One pass from left to right, so a resolved character is not looked at again: "&amp;lt;"
        // gives & and moves on 5 characters, then copies "lt;", ending as the text "&lt;" and not
        // as "<".
        static const std::pair<const char*, char> entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
        bool replaced = false;
        for (const auto& e : entities)
            if (raw.compare(i, strlen(e.first), e.first) == 0) {
                out += e.second;
                i += strlen(e.first);
                replaced = true;
                break;
            }
        if (!replaced) out += raw[i++];
    }
    return out;
}

/// The local page a handler was given, as a file URI or a path.
std::string PagePath(const std::string& arg) {
    // A plain path passes through unchanged; a file URI goes through wxFileSystem, which also
    // undoes percent escapes, so the result can be given to stat and wxFileExists.
    if (arg.rfind("file://", 0) != 0) return arg;
    return std::string(wxFileSystem::URLToFileName(arg).GetFullPath().utf8_str());
}


// The server and the recording desktop live for the whole suite, while sign-in, home folder and
// event record belong to one test. What the shared two have gathered can therefore come from
// earlier tests: call Forget before counting launches, and keep log patterns specific.
class OstrelSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_desktop = std::make_unique<RecorderDesktop>();
        ProsodyOptions o;
        // Client and SignIn use these passwords. They are the accounts' own and unrelated to the
        // "other passwords" in the fixture.
        o.users = {{"alice", "secret"}, {"bob", "secret"}, {"carol", "secret"}, {"pusher", "secret"}};
        o.fixtureJson = kFixture;
        // Push depends on this entry: it names the account whose push requests the server is to
        // carry out.
        o.pushers = {"pusher@localhost"};
        s_server = std::make_unique<ProsodyServer>(o);
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    static void TearDownTestSuite() {
        s_server.reset();
        s_desktop.reset();
    }

    // Checked before each test, so that none runs against a server that failed to start or has
    // ended since.
    void SetUp() override { ASSERT_TRUE(s_server && s_server->IsRunning()); }
    // Ends the session before its home folder goes, since the job was started inside that folder.
    // Tests that never signed in pass through here as well; resetting their empty pointers does
    // nothing.
    void TearDown() override {
        m_events.reset();
        DaxJabberJob::Release();
        m_home.reset();
    }

    // The home folder has to exist before sign-in starts. The event record is made last, once
    // connected, so each test counts from an empty record.
    void SignIn(const wxString& user = "alice") {
        m_home = std::make_unique<talvix::test::TempAppHome>();
        ASSERT_TRUE(talvix::test::StartSignIn(*s_server, user, "secret"));
        ASSERT_TRUE(PumpUntil([] { return DaxJabberJob::GetInstance()->IsConnected(); }, kSlowWaitMs)) << s_server->Log();
        m_events = std::make_unique<OstrelEvents>();
    }
    std::unique_ptr<BareXmppClient> Client(const std::string& user) {
        // Sync is tried only after a successful sign-in, and a failure of either gives null, which
        // callers must check before using the client.
        auto c = std::make_unique<BareXmppClient>(user, "localhost", "secret", "res", "127.0.0.1", s_server->Port(),
                                                  s_server->CaFile());
        // Synced: the server has its presence before anything is sent to it.
        return c->SignIn(kSlowWaitMs) && c->Sync(kSlowWaitMs) ? std::move(c) : nullptr;
    }
    /// The iq `client` received with id `id`, pumping the GUI meanwhile.
    static std::string IqFor(BareXmppClient& client, const std::string& id) {
        std::string reply;
        PumpUntil(
            [&] {
                // The wait of 0 leaves the waiting to PumpUntil; blocking here would stop the GUI
                // loop that alice's client needs to answer. The quotes are part of the match, in
                // either style, so p1 is not found inside p10.
                reply = client.WaitForIq([&](const std::string& iq) { return iq.find("'" + id + "'") != std::string::npos ||
                                                                            iq.find("\"" + id + "\"") != std::string::npos; },
                                         0);
                return !reply.empty();
            },
            kSlowWaitMs);
        // Empty when the time ran out, which makes the callers' search for "result" or "forbidden"
        // fail.
        return reply;
    }
    /// Has the pusher send `inner` from the server, and waits for the server's answer.
    void Push(BareXmppClient& pusher, const std::string& id, const std::string& inner) {
        // `inner` is pasted in as it is, so it must be well-formed XML with its text already
        // escaped. The id here belongs to the pusher's request; the pushed iq carries its own,
        // such as p1 around rs1.
        pusher.Send("<iq type='set' id='" + id + "' to='localhost'><push xmlns='urn:talvix:push'>" + inner + "</push></iq>");
        const std::string answer = IqFor(pusher, id);
        // A result means that the server took the push, not that alice's client has handled it, so
        // tests still wait for the event or hook it causes.
        ASSERT_NE(answer.find("result"), std::string::npos) << answer;
    }
    // The count runs from sign-in and not from this call: to wait for a second event of a type,
    // pass 2.
    bool WaitFor(wxEventType type, size_t count) {
        return PumpUntil([&] { return m_events->CountOf(type) >= count; }, kSlowWaitMs);
    }
    static size_t LogCount(const std::string& pattern) {
        const std::string log = s_server->Log();
        size_t n = 0;
        // Moves on by one character after a match, so overlapping matches count too.
        for (size_t at = log.find(pattern); at != std::string::npos; at = log.find(pattern, at + 1)) ++n;
        return n;
    }
    // Asks the running job, so it needs a finished SignIn and gives the address of whoever signed
    // in.
    static std::string AliceJid() { return std::string(DaxJabberJob::GetInstance()->GetMyJid().utf8_str()); }

    static std::unique_ptr<RecorderDesktop> s_desktop;
    static std::unique_ptr<ProsodyServer> s_server;
    std::unique_ptr<talvix::test::TempAppHome> m_home;
    std::unique_ptr<OstrelEvents> m_events;
    OstrelManager* m_manager = OstrelManager::GetInstance();
};
std::unique_ptr<RecorderDesktop> OstrelSession::s_desktop;
std::unique_ptr<ProsodyServer> OstrelSession::s_server;

}  // namespace

TEST_F(OstrelSession, MessageTypesAreFetchedAddedAndDeleted) {
    SignIn();
    m_manager->GetMsgType(wxEmptyString);  // as the main window does after every sign-in
    ASSERT_TRUE(WaitFor(talEVT_OSTREL_MSGTYPE_COME, 1)) << s_server->Log();
    EXPECT_EQ(m_manager->GetMsgTypeLabel("urn:talvix:msgtype:1"), "Notice");
    EXPECT_EQ(m_manager->GetMsgTypeLabel("urn:talvix:msgtype:2"), "Task & <Todo>");
    EXPECT_EQ(m_manager->GetMsgTypeId("urn:talvix:msgtype:3"), "3");

    // Markup characters together with multi-byte UTF-8 show that the label survives both XML
    // escaping and encoding on its way to the server and back.
    const wxString label = wxString::FromUTF8("Poll & <Vote> \xe6\x8a\x95\xe7\xa5\xa8");
    m_manager->AddMsgType("40", label);
    ASSERT_TRUE(WaitFor(talEVT_OSTREL_MSGTYPE_ADD, 1)) << s_server->Log();
    // The caller passes just an id and a label; the URI is learnt from the event and is the key
    // for the lookups and the delete that follow.
    const wxString uri = m_events->Last(talEVT_OSTREL_MSGTYPE_ADD)->text;
    EXPECT_TRUE(uri.StartsWith("urn:talvix:msgtype:")) << uri;
    EXPECT_EQ(m_manager->GetMsgTypeLabel(uri), label);
    EXPECT_EQ(m_manager->GetMsgTypeId(uri), "40");
    EXPECT_EQ(m_manager->GetAllPersisteMsgType().Last(), uri) << "the largest id sorts last";

    m_manager->DeleteMsgType(uri);
    ASSERT_TRUE(WaitFor(talEVT_OSTREL_MSGTYPE_DELETE, 1)) << s_server->Log();
    EXPECT_EQ(m_events->Last(talEVT_OSTREL_MSGTYPE_DELETE)->text, uri);
    // An unknown URI gives an empty label instead of an error, so the list is checked as well to
    // show that the type has left both.
    EXPECT_EQ(m_manager->GetMsgTypeLabel(uri), "");
    EXPECT_EQ(m_manager->GetAllPersisteMsgType().Index(uri), wxNOT_FOUND);
}

TEST_F(OstrelSession, SystemNoticeReachesTheReceiverAndRefusedDocumentsSendNothing) {
    SignIn();
    auto bob = Client("bob");
    ASSERT_TRUE(bob);
    // One reason for refusal each: no XML at all, a wrong root element, a missing domain, and a
    // foreign domain.
    const char* const refused[] = {
        "REFUSED <receiver>bob@localhost</receiver>",
        "<notice domain='ostrel'><receiver>bob@localhost</receiver><body>REFUSED</body></notice>",
        "<message><receiver>bob@localhost</receiver><body>REFUSED</body></message>",
        "<message domain='other'><receiver>bob@localhost</receiver><body>REFUSED</body></message>",
    };
    for (const char* xml : refused) EXPECT_EQ(m_manager->SendSysMessage(xml), -1) << xml;
    // Accepted although the domain is written with a capital. The other parts each test a rule
    // checked below: a declared entity, a file that does not exist, and a resource "mine" that bob
    // must not see, as he gets M/7.
    const wxString notice =
        "<!DOCTYPE message [<!ENTITY leak \"LEAKED\">]><message domain=\"Ostrel\"><sender>alice</sender>"
        "<receiver>bob@localhost</receiver><title>Fire drill</title><body>fish &amp; chips &lt;b&gt;&leak;</body>"
        "<attachment>/nonexistent/plan.pdf</attachment><resource>mine</resource></message>";
    EXPECT_EQ(m_manager->SendSysMessage(notice), 0);

    std::string got;
    ASSERT_TRUE(PumpUntil(
        [&] {
            got = bob->WaitForMessage([](const std::string& m) { return m.find("jabber:iq:messageNotice") != std::string::npos; }, 0);
            return !got.empty();
        },
        kSlowWaitMs))
        << s_server->Log();
    // The closing tag right after &gt; shows that the entity reference left nothing behind, while
    // the ordinary escapes stayed intact.
    EXPECT_NE(got.find("fish &amp; chips &lt;b&gt;</body>"), std::string::npos) << got;
    EXPECT_NE(got.find("requester='alice@localhost'"), std::string::npos) << got;
    EXPECT_NE(got.find("<resource>M/7</resource>"), std::string::npos) << got;
    EXPECT_EQ(got.find("LEAKED"), std::string::npos) << "an entity is never expanded";
    EXPECT_EQ(got.find("attachment"), std::string::npos) << "a missing file leaves no element";
    EXPECT_EQ(LogCount("talvix-request set jabber:iq:messageNotice"), 1u) << "the refused documents sent nothing";
    // No waiting is needed: the refused documents were tried before the valid notice, so anything
    // they had sent would be expected ahead of it.
    EXPECT_TRUE(bob->WaitForMessageCount(1, 0));
    EXPECT_FALSE(bob->WaitForMessageCount(2, 0));
}

TEST_F(OstrelSession, HistoryPagesComeFromTheHistoryAccount) {
    SignIn();
    m_manager->SendGetHistoryPage("team", 1, "alice@localhost", "", "groupchat", "", "");
    ASSERT_TRUE(WaitFor(talEVT_OSTREL_HISTORY_FRAME_SHOW, 1)) << s_server->Log();
    // Copied, so that the checks do not depend on the record that later events add to.
    const OstrelEvents::Record first = *m_events->Last(talEVT_OSTREL_HISTORY_FRAME_SHOW);
    EXPECT_EQ(first.text, "team");
    EXPECT_EQ(first.number, 1) << "the page names a resource";
    EXPECT_NE(first.document.Find("<defaultTopMessage>Hello</defaultTopMessage>"), wxNOT_FOUND) << first.document;
    EXPECT_NE(first.document.Find("from=\"admin@localhost\""), wxNOT_FOUND) << first.document;
    EXPECT_EQ(LogCount("talvix-request get jabber:iq:messageToword from " + AliceJid() + " to admin@localhost"), 1u)
        << s_server->Log();

    // The same request without a room name. The first event still counts, hence the wait for 2.
    m_manager->SendGetHistoryPage("", 1, "alice@localhost", "", "chat", "", "");
    ASSERT_TRUE(WaitFor(talEVT_OSTREL_HISTORY_FRAME_SHOW, 2)) << s_server->Log();
    EXPECT_EQ(m_events->Last(talEVT_OSTREL_HISTORY_FRAME_SHOW)->text, "alice@localhost") << "no room: the sender";
}

TEST_F(OstrelSession, PushesFromTheDomainStartRoomsAndReportRecordings) {
    SignIn();
    // In place before the first push, because recordings are reported through this hook and not
    // through m_events.
    RecordingHook hook;
    auto pusher = Client("pusher");
    ASSERT_TRUE(pusher);
    const std::string to = AliceJid();
    Push(*pusher, "p1", "<iq type='set' id='rs1' to='" + to + "'><x xmlns='jabber:iq:messageToword'>"
                         "<meeting action='add'><type>2</type><receiver>bob@localhost &amp; carol</receiver></meeting></x></iq>");
    ASSERT_TRUE(WaitFor(talEVT_OSTREL_RYM_REMOTESTART, 1)) << s_server->Log();
    wxXml2Document room;
    // The event's text is itself an XML document. It is parsed again to show that it has its own
    // domain, keeps the children of meeting in order, and that the & in the receiver came through
    // escaped.
    ASSERT_TRUE(room.LoadFromString(m_events->Last(talEVT_OSTREL_RYM_REMOTESTART)->text));
    wxXml2Node child = room.GetRoot().GetFirstChildElement();
    EXPECT_EQ(room.GetRoot().GetPropVal("domain"), "ostrel");
    EXPECT_EQ(child.GetName(), "type");
    EXPECT_EQ(child.GetNodeContent(), "2");
    EXPECT_EQ(child.GetNextElement().GetName(), "receiver");
    EXPECT_EQ(child.GetNextElement().GetNodeContent(), "bob@localhost & carol");
    EXPECT_FALSE(child.GetNextElement().GetNextElement().IsOk());

    // Sent ahead of the two recordings on purpose: once both of those have reached the hook, this
    // delete has had its turn, and the final count of 1 means something.
    Push(*pusher, "p2", "<iq type='set' id='rs2' to='" + to + "'><x xmlns='jabber:iq:messageToword'>"
                         "<meeting action='delete'><roomId>r</roomId></meeting></x></iq>");
    Push(*pusher, "p3", "<iq type='set' id='ar1' to='" + to + "'><x xmlns='jabber:iq:audiorecording'>"
                         "<success caller='8001' called='8002'>/rec/8001-8002.wav</success></x></iq>");
    Push(*pusher, "p4", "<iq type='set' id='ar2' to='" + to + "'><x xmlns='jabber:iq:audiorecording'>"
                         "<error caller='8001'>disk full</error></x></iq>");
    ASSERT_TRUE(PumpUntil([&] { return hook.runs.size() >= 2; }, kSlowWaitMs));
    // The hook tells the outcome by iParam, 1 for success and 0 for error. The element's text is
    // in strParam, and arrParam holds caller, then called.
    EXPECT_EQ(hook.runs[0].iParam, 1);
    EXPECT_EQ(hook.runs[0].strParam, "/rec/8001-8002.wav");
    ASSERT_EQ(hook.runs[0].arrParam.size(), 2u);
    EXPECT_EQ(hook.runs[0].arrParam[0], "8001");
    EXPECT_EQ(hook.runs[0].arrParam[1], "8002");
    EXPECT_EQ(hook.runs[1].iParam, 0);
    EXPECT_EQ(hook.runs[1].strParam, "disk full");
    ASSERT_EQ(hook.runs[1].arrParam.size(), 2u);
    EXPECT_EQ(hook.runs[1].arrParam[0], "8001");
    EXPECT_EQ(hook.runs[1].arrParam[1], "") << "a missing attribute is empty";
    EXPECT_EQ(m_events->CountOf(talEVT_OSTREL_RYM_REMOTESTART), 1u) << "a delete raises nothing";
}

TEST_F(OstrelSession, TheSamePushesFromAnotherUserAreForbiddenAndRaiseNothing) {
    SignIn();
    RecordingHook hook;
    auto bob = Client("bob");
    ASSERT_TRUE(bob);
    const std::string to = AliceJid();
    // The first and third kinds take effect when the server's domain sends them, as the test above
    // shows. Here the sender is the one thing that makes them forbidden.
    const struct {
        const char* id;
        const char* payload;
    } pushes[] = {
        {"b1", "<x xmlns='jabber:iq:messageToword'><meeting action='add'><type>2</type></meeting></x>"},
        {"b2", "<x xmlns='jabber:iq:messageToword'><meeting action='getfile'><roomId>r</roomId></meeting></x>"},
        {"b3", "<x xmlns='jabber:iq:audiorecording'><success caller='1' called='2'>x</success></x>"},
        {"b4", "<x xmlns='jabber:iq:ostrelMsgtype'><msgtype action='add'><uri>evil</uri><typeId>1</typeId>"
               "<label>Evil</label></msgtype></x>"},
        {"b5", "<x xmlns='jabber:iq:otherpassword'><otherpassword>stolen</otherpassword></x>"},
    };
    for (const auto& p : pushes) {
        bob->Send(std::string("<iq type='set' id='") + p.id + "' to='" + to + "'>" + p.payload + "</iq>");
        // Waiting for each answer means that alice's client has decided on that push before the
        // checks below look for effects.
        const std::string answer = IqFor(*bob, p.id);
        EXPECT_NE(answer.find("forbidden"), std::string::npos) << p.id << ": " << answer;
    }
    // Delivers events that are still queued; without it, one raised by a push could be missed and
    // the empty record would prove little.
    PumpPending();
    EXPECT_TRUE(m_events->records.empty());
    EXPECT_TRUE(hook.runs.empty());
    EXPECT_EQ(m_manager->GetMsgTypeLabel("evil"), "");
    EXPECT_FALSE(s_desktop->Ran());
}

TEST_F(OstrelSession, OtherPasswordIsPostedFromAPrivatePageThatGoesAwayAtExit) {
    SignIn();
    // The desktop is shared by the suite, so launches recorded by earlier tests are dropped first.
    s_desktop->Forget();
    m_manager->SendGetOtherPassword("http://apps.example.org/sign-in");  // refused: nothing goes out
    // Must be read right before the request it is meant for: it is the key under which the manager
    // keeps the URL, and a request in between would take it.
    const wxString id = talvix::test::NextRequestId();
    m_manager->SendGetOtherPassword(kAppUrl);
    const std::vector<std::string> args = s_desktop->Recorded();
    ASSERT_EQ(args.size(), 1u) << s_server->Log();
    EXPECT_EQ(args[0].find("p&ss"), std::string::npos) << "the password is on no command line";
    EXPECT_EQ(args[0].find("apps.example.org"), std::string::npos) << "the handler gets the local page only";
    const std::string page = PagePath(args[0]);
    // A starts-with test. The added slash keeps out a neighbouring folder whose name merely begins
    // the same way.
    EXPECT_EQ(page.rfind(s_desktop->RuntimeFolder() + "/", 0), 0u) << page;
    struct stat st {};
    ASSERT_EQ(stat(page.c_str(), &st), 0) << page;
    // The page holds the password in readable form, so only its owner may read or write it. The
    // mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string html = ReadFile(page);
    EXPECT_EQ(HtmlAttribute(html, "form", "action"), kAppUrl);
    EXPECT_EQ(HtmlAttribute(html, "form", "method"), "post");
    EXPECT_EQ(HtmlAttribute(html, "input", "name"), "userpassword");
    // Equal after resolving the entities, so quotes and angle brackets in the password neither
    // ended the attribute early nor changed the value.
    EXPECT_EQ(HtmlAttribute(html, "input", "value"), kAlicePassword);
    EXPECT_NE(html.find("document.forms[0].submit()"), std::string::npos);
    EXPECT_NE(html.find("type=\"submit\""), std::string::npos) << "a button when scripts are off";
    EXPECT_EQ(m_manager->GetUrlById(id), "") << "launched: the entry goes";
    EXPECT_EQ(LogCount("talvix-request get jabber:iq:otherpassword"), 1u) << "the http address sent nothing";

    // At exit the IM core releases its providers; the page goes with them.
    IQProviderManager::GetInstance()->Clear();
    EXPECT_FALSE(wxFileExists(page));
}

TEST_F(OstrelSession, AnEmptyPasswordLaunchesNothingAndKeepsTheEntry) {
    SignIn("carol");
    s_desktop->Forget();
    // Read before the request, as afterwards it would name the next one.
    const wxString id = talvix::test::NextRequestId();
    m_manager->SendGetOtherPassword(kAppUrl);
    // A later reply on the same stream comes after the password's.
    m_manager->SendGetHistoryPage("after", 1, "carol@localhost", "", "chat", "", "");
    ASSERT_TRUE(WaitFor(talEVT_OSTREL_HISTORY_FRAME_SHOW, 1)) << s_server->Log();
    PumpPending();
    // The pattern names carol because alice's test asks the same server for the same thing.
    EXPECT_EQ(LogCount("talvix-request get jabber:iq:otherpassword from carol@"), 1u);
    EXPECT_FALSE(s_desktop->Ran());
    EXPECT_EQ(m_manager->GetUrlById(id), kAppUrl);
    // The manager outlives this test, and an entry whose page was never launched stays until it is
    // removed.
    m_manager->RemoveUrlById(id);
}

TEST_F(OstrelSession, APageGoesAwayAfterItsLifetime) {
    s_desktop->Forget();
    // A life of 300 ms keeps the test short. `forms` stays in scope during the wait, so the page
    // goes because its time is up and not because its owner was destroyed.
    ostrel::PasswordPostForms forms(std::chrono::milliseconds(300));
    ASSERT_TRUE(forms.Launch(kAppUrl, "pw"));
    const std::vector<std::string> args = s_desktop->Recorded();
    ASSERT_EQ(args.size(), 1u);
    const std::string page = PagePath(args[0]);
    EXPECT_TRUE(PumpUntil([&] { return !wxFileExists(page); }, kSlowWaitMs)) << page;
}

TEST_F(OstrelSession, AStartingClientRemovesOnlyPagesOfEndedRunsOrPastTheirLife) {
    // The first client (this process, alice) has just handed its page to the browser.
    SignIn("alice");
    // A runtime folder of its own: other programs' live pages are not this test's to remove.
    std::string runtime = (std::filesystem::temp_directory_path() / "talvix-run-XXXXXX").string();
    // mkdtemp writes the final name over the six X in place, which is why it gets the string's own
    // buffer.
    ASSERT_NE(mkdtemp(runtime.data()), nullptr);
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    // Puts the environment back however the test ends, since a failed ASSERT returns early. An
    // empty value counts as not set before. The error_code form of remove_all reports failure
    // without throwing, as a destructor must not throw. The old value is copied before setenv,
    // which may invalidate what getenv returned.
    struct Restore {
        std::string value, folder;
        ~Restore() {
            value.empty() ? unsetenv("XDG_RUNTIME_DIR") : setenv("XDG_RUNTIME_DIR", value.c_str(), 1);
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } restore{before ? before : "", runtime};
    // Has to come before the folder is looked up and before the second client starts, which
    // inherits the variable and so sweeps the same folder.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string folder = talGetRuntimeFolder().utf8_string();
    ASSERT_FALSE(folder.empty());
    s_desktop->Forget();
    // Declared after `restore`, so it is destroyed first, while its page's folder still exists.
    ostrel::PasswordPostForms forms;
    ASSERT_TRUE(forms.Launch(kAppUrl, kAlicePassword));
    const std::vector<std::string> args = s_desktop->Recorded();
    ASSERT_EQ(args.size(), 1u);
    const std::string live = PagePath(args[0]);
    ASSERT_TRUE(wxFileExists(live)) << live;
    // The writer's process id in the name lets another client tell a page in use from one left
    // behind.
    EXPECT_NE(live.find("/other-password-" + std::to_string(getpid()) + "-"), std::string::npos) << live;

    // What runs that ended within a page's life left, beside pages still in use and files that are no pages.
    const pid_t ended = fork();
    // The child leaves at once through _exit, which skips the exit handlers and stream flushing it
    // inherited from the test process.
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    // Reaping matters: until then the ended child still occupies its process id and could pass for
    // a running writer.
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const std::string self = std::to_string(getpid());
    // Four minutes back, which the expectations below treat as beyond a page's life.
    const time_t past = std::time(nullptr) - 4 * 60;
    // `old` sets the file's times back to `past`; `removed` is what the sweep is expected to do
    // with it.
    struct Planted {
        std::string name;
        bool old;
        bool removed;
    };
    const Planted planted[] = {
        {"other-password-" + std::to_string(ended) + "-Ab12Cd.html", false, true},  // its writer ended
        {"other-password-" + self + "-Zz99zz.html", true, true},                    // past its life
        {"other-password-Ab12Cd.html", true, true},                                 // no writer named, old
        {"other-password-Qq77qq.html", false, false},                               // no writer named, young
        {"other-password-notes.txt", true, false},
        {"talvix.lock-test", true, false},
    };
    for (const Planted& p : planted) {
        const std::string path = folder + "/" + p.name;
        // The temporary stream closes at the end of this statement, so the write is finished
        // before utimes sets the times; a later flush would make the file young again.
        std::ofstream(path) << "<input name=\"userpassword\" value=\"secret\">";
        if (p.old) {
            const struct timeval times[2] = {{past, 0}, {past, 0}};
            ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
        }
    }

    // A second client (of bob) starts meanwhile and sweeps the shared folder.
    FILE* second = popen(OSTREL_START_SWEEP, "r");
    ASSERT_NE(second, nullptr);
    char line[32] = {};
    const bool answered = std::fgets(line, sizeof line, second) != nullptr;
    // Closed before the answer is judged, so the child is waited for even if it printed nothing.
    ASSERT_EQ(pclose(second), 0);
    ASSERT_TRUE(answered);
    // Three of the six planted files: the one of the ended writer, the old one of this process,
    // and the old one without a writer. atoi stops at the line's end.
    EXPECT_EQ(std::atoi(line), 3);
    EXPECT_TRUE(wxFileExists(live)) << "the first client's page in use was removed";
    for (const Planted& p : planted) {
        const std::string path = folder + "/" + p.name;
        EXPECT_EQ(wxFileExists(path), !p.removed) << p.name;
        // Clears away what the sweep rightly left, after its check.
        if (wxFileExists(path)) wxRemoveFile(path);
    }
}
