// The fax plug-in's rules without a server: the request payloads, the
// replies and pushes as the IM core routes them, the names a document gets,
// the store addresses the upload accepts, and what SendFile refuses.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "DaxNetFaxManager.h"
#include "FaxFileNames.h"
#include "FtpAddress.h"
#include "IQNetFaxConfig.h"
#include "IQProviderManager.h"
#include "NetFaxTransferManager.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "netfax_fixture.h"

using talvix::test::FaxEvent;
using talvix::test::FaxEventRecorder;
using talvix::test::PumpUntil;

namespace {

// Matches the from='localhost' in the stanzas below, which makes them come from the session's own
// server. The refused cases use bob@localhost instead.
const char* const kDomain = "localhost";

chatkernel::SessionIdentity Alice() { return {"alice@localhost/DAXJABBER", kDomain, {}}; }

/// Routes a reply to a request this session sent (id noted as sent to the server).
void RouteReply(const wxString& ns, const wxString& iq) {
    // The id must be noted before Route, and it must be the "r1" that Reply writes into the
    // stanza. Pushes with ids such as p1 come through here too; their id does not match the noted
    // one.
    IQProviderManager::GetInstance()->NoteSent("r1", kDomain, ns);
    IQProviderManager::GetInstance()->Route(iq, Alice());
}

/// A reply of `type` to the request "r1" from the server, carrying `x`.
wxString Reply(const wxString& type, const wxString& x) {
    // Inserts x as it stands, without escaping, so the caller passes well-formed XML. An empty x
    // gives a reply without payload.
    return "<iq type='" + type + "' id='r1' from='localhost'>" + x + "</iq>";
}

// Keeps the order of the recipients, so comparing the result with a list checks count and order as
// well as the values.
std::vector<int> Codes(const FaxEvent& e) {
    std::vector<int> out;
    for (const RecipientBean& r : e.recipients) out.push_back(r.code);
    return out;
}

class NetFaxRules : public ::testing::Test {
protected:
    // A new recorder for each test registers in its constructor and unregisters in its destructor,
    // so no test sees events kept by an earlier one. The managers are singletons and keep their
    // state between tests.
    void SetUp() override { m_recorder = std::make_unique<FaxEventRecorder>(); }
    void TearDown() override { m_recorder.reset(); }
    std::unique_ptr<FaxEventRecorder> m_recorder;
};

}  // namespace

// Compares the payloads as whole strings, so quoting, escaping and the order of the elements are
// part of what is checked, and so is the difference between an empty element pair and a
// self-closing tag.
TEST_F(NetFaxRules, RequestPayloads) {
    wxRecipientBeanArray two;
    two.Add(RecipientBean("Bob & Co", "5550100"));
    // An empty nick must still appear as an empty element, unlike the unset sender number, which
    // is left out of the payload.
    two.Add(RecipientBean("", "5550101"));
    IQNetFaxAction send;
    send.SetAction(NETFAX_SEND);
    send.SetSessionId("s1");
    send.SetFileName("report.final.tif");
    send.SetRealFileName("s1.tif");
    send.SetSipIp("10.0.0.7");
    send.SetRecipients(two);
    IQNetFaxAction getresult;
    getresult.SetAction(NETFAX_GETRESULT);
    IQNetFaxAction resend;
    resend.SetAction(NETFAX_RESEND);
    resend.SetSessionId("s<1>");
    // Set on purpose although a resend carries the session id alone: the expected XML must not
    // contain it.
    resend.SetFileName("ignored.tif");
    IQNetFaxAction none;
    none.SetSessionId("s1");
    IQNetFaxProperty sip;
    sip.SetAction(1);

    // Built from the job's current JID because this test sets none itself.
    const wxString own = "<senderId>" + ParseName(DaxJabberJob::GetInstance()->GetMyJid()) + "</senderId>";
    struct Case {
        const char* what;
        wxString xml;
        wxString expected;
    } cases[] = {
        {"send: empty sender num left out, recipients always", send.GetChildElementXML(),
         "<x xmlns=\"jabber:iq:netfaxaction\" action=\"send\"><sessionId>s1</sessionId>"
         "<filename>report.final.tif</filename><realfilename>s1.tif</realfilename>" + own +
             "<sipip>10.0.0.7</sipip><recipients><user><nick>Bob &amp; Co</nick><number>5550100</number></user>"
             "<user><nick></nick><number>5550101</number></user></recipients></x>"},
        {"getresult without session: no children", getresult.GetChildElementXML(),
         "<x xmlns=\"jabber:iq:netfaxaction\" action=\"getresult\"></x>"},
        {"resend: the session id only", resend.GetChildElementXML(),
         "<x xmlns=\"jabber:iq:netfaxaction\" action=\"resend\"><sessionId>s&lt;1&gt;</sessionId></x>"},
        {"no action: no attribute, no children", none.GetChildElementXML(), "<x xmlns=\"jabber:iq:netfaxaction\"></x>"},
        {"configuration", IQNetFaxConfig().GetChildElementXML(), "<x xmlns=\"jabber:iq:getnetfaxconfig\"/>"},
        {"sip properties", sip.GetChildElementXML(), "<x xmlns=\"jabber:iq:getnetfaxproperty\" action=\"getsip\"/>"},
        {"properties without action", IQNetFaxProperty().GetChildElementXML(),
         "<x xmlns=\"jabber:iq:getnetfaxproperty\"/>"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.xml, c.expected) << c.what;

    // Init empties the action, session and names; the sip ip and recipients stay.
    send.Init();
    EXPECT_EQ(send.GetAction(), NETFAX_NONE);
    EXPECT_TRUE(send.GetSessionId().empty() && send.GetFileName().empty() && send.GetRealFileName().empty());
    EXPECT_EQ(send.GetSipIp(), "10.0.0.7");
    EXPECT_EQ(send.GetRecipients().GetCount(), 2u);
    // The default -1 keeps "no code received" apart from a real code 0.
    EXPECT_EQ(RecipientBean().code, -1);
}

// Sends action payloads through the IM core and checks the one event, or none, that each gives. A
// result lists its users directly under the payload, while a getresult lists them inside a
// recipients element; users in the other place are ignored.
TEST_F(NetFaxRules, ActionRepliesAndPushes) {
    const wxString ns = "jabber:iq:netfaxaction";
    // The id p1 is not noted as sent and the type is set, so the stanza counts as a push from the
    // server and not as an answer.
    auto push = [](const wxString& x) { return "<iq type='set' id='p1' from='localhost'>" + x + "</iq>"; };
    auto user = [](const wxString& inner) { return "<user>" + inner + "</user>"; };
    struct Case {
        const char* what;
        wxString iq;
        wxEventType type;  // 0: nothing posted
        wxString session;
        wxString fileName;
        // Expected codes in document order. A missing, non-numeric or too large code gives -1:
        // "abc" does, "4 " does because of the trailing space, and 99999999999 does because it
        // exceeds the int limit of 2147483647. An empty code element gives 0, "+7" gives 7, and of
        // the two codes 1 and 4 in one user the later one, 4, stays.
        std::vector<int> codes;
    } cases[] = {
        {"pushed result, code 0", push("<x xmlns='jabber:iq:netfaxaction' action='result'><sessionId>a</sessionId>"
                                       "<filename>f.tif</filename>" + user("<nick>B</nick><number>1</number><code>0</code>") +
                                       "</x>"),
         jabEVT_JABBER_NETFAX_RESULTCOME, "a", "f.tif", {0}},
        {"codes: letters, empty, missing, signs, too big, later wins",
         push("<x xmlns='jabber:iq:netfaxaction' action='RESULT'><sessionId>b</sessionId>" +
              user("<code>abc</code>") + user("<code></code>") + user("<nick>n</nick>") + user("<code>+7</code>") +
              user("<code>-2</code>") + user("<code>99999999999</code>") + user("<code>1</code><code>4</code>") +
              user("<code>4 </code>") + "</x>"),
         jabEVT_JABBER_NETFAX_RESULTCOME, "b", "", {-1, 0, -1, 7, -2, -1, 4, -1}},
        {"result ignores a recipients wrapper",
         push("<x xmlns='jabber:iq:netfaxaction' action='result'><sessionId>c</sessionId><recipients>" +
              user("<code>1</code>") + "</recipients></x>"),
         jabEVT_JABBER_NETFAX_RESULTCOME, "c", "", {}},
        {"getresult reads the recipients wrapper only",
         Reply("result", "<x xmlns='jabber:iq:netfaxaction' action='getresult'><sessionId>d</sessionId>"
                          "<filename>g.pdf</filename>" + user("<code>9</code>") + "<recipients>" + user("<code>3</code>") +
                          user("<code>5</code>") + "</recipients></x>"),
         jabEVT_JABBER_NETFAX_ALLRESULTCOME, "d", "g.pdf", {3, 5}},
        {"empty getresult", Reply("result", "<x xmlns='jabber:iq:netfaxaction' action='getresult'/>"),
         jabEVT_JABBER_NETFAX_ALLRESULTCOME, "", "", {}},
        {"error reply", Reply("error", "<x xmlns='jabber:iq:netfaxaction' action='result'><sessionId>e</sessionId></x>"),
         0, "", "", {}},
        {"no action attribute", push("<x xmlns='jabber:iq:netfaxaction'><sessionId>f</sessionId></x>"), 0, "", "", {}},
        {"empty action", push("<x xmlns='jabber:iq:netfaxaction' action=''><sessionId>f</sessionId></x>"), 0, "", "", {}},
        {"another action", Reply("result", "<x xmlns='jabber:iq:netfaxaction' action='send'/>"), 0, "", "", {}},
        {"from another user", "<iq type='set' id='p2' from='bob@localhost/x'><x xmlns='jabber:iq:netfaxaction' "
                              "action='result'><sessionId>g</sessionId></x></iq>",
         0, "", "", {}},
    };
    for (const Case& c : cases) {
        // Without this, events[0] below would still be the event of an earlier case.
        m_recorder->events.clear();
        RouteReply(ns, c.iq);
        if (c.type == 0) {
            EXPECT_TRUE(m_recorder->events.empty()) << c.what;
            continue;
        }
        // No event loop runs between RouteReply and this check, so the event has to be delivered
        // before Route returns. ASSERT and not EXPECT, because events[0] must exist for the lines
        // that follow.
        ASSERT_EQ(m_recorder->events.size(), 1u) << c.what;
        const FaxEvent& e = m_recorder->events[0];
        EXPECT_EQ(e.type, c.type) << c.what;
        EXPECT_EQ(e.text, c.session) << c.what;
        EXPECT_EQ(e.fileName, c.fileName) << c.what;
        EXPECT_EQ(Codes(e), c.codes) << c.what;
        EXPECT_TRUE(e.onGuiThread) << c.what;
    }
}

TEST_F(NetFaxRules, ConfigurationReplies) {
    DaxNetFaxManager* fax = DaxNetFaxManager::GetInstance();
    const wxString ns = "jabber:iq:getnetfaxconfig";
    struct Step {
        const char* what;
        wxString iq;
        bool available;
        wxString url, user, password;
        // A right is on for "true" in any case mix shown here: TRUE and true set it, "yes" does
        // not. An empty sendright turns the right off, while a missing one leaves it as it was.
        bool send, recv;
    } steps[] = {
        {"available", Reply("result", "<x xmlns='jabber:iq:getnetfaxconfig' action='available'><ftpurl>ftp://h/f/</ftpurl>"
                                      "<username>u</username><password>p</password><sendright>TRUE</sendright>"
                                      "<recvright>yes</recvright><other>x</other></x>"),
         true, "ftp://h/f/", "u", "p", true, false},
        {"not available: only the availability goes",
         Reply("result", "<x xmlns='jabber:iq:getnetfaxconfig' action='unavailable'><ftpurl>ftp://other/</ftpurl></x>"),
         false, "ftp://h/f/", "u", "p", true, false},
        {"available again, some children", Reply("result", "<x xmlns='jabber:iq:getnetfaxconfig' action='Available'>"
                                                           "<recvright>true</recvright><sendright/></x>"),
         true, "ftp://h/f/", "u", "p", false, true},
        {"no action", Reply("result", "<x xmlns='jabber:iq:getnetfaxconfig'/>"), false, "ftp://h/f/", "u", "p", false,
         true},
        {"error reply changes nothing",
         Reply("error", "<x xmlns='jabber:iq:getnetfaxconfig' action='available'><ftpurl>ftp://e/</ftpurl></x>"), false,
         "ftp://h/f/", "u", "p", false, true},
        {"a push from another user is refused",
         "<iq type='set' id='p3' from='bob@localhost/x'><x xmlns='jabber:iq:getnetfaxconfig' action='available'>"
         "<ftpurl>file:///tmp/</ftpurl></x></iq>",
         false, "ftp://h/f/", "u", "p", false, true},
        {"a push from the server", "<iq type='set' id='p4' from='localhost'><x xmlns='jabber:iq:getnetfaxconfig' "
                                   "action='available'><ftpurl>ftps://s/</ftpurl><password></password></x></iq>",
         true, "ftps://s/", "u", "", false, true},
        {"a reply without a child clears only the availability", "<iq type='result' id='r1' from='localhost'/>", false,
         "ftps://s/", "u", "", false, true},
    };
    for (const Step& s : steps) {
        // The last step's reply has no child that names a namespace, so the one noted with r1 is
        // what links it to the configuration.
        RouteReply(ns, s.iq);
        EXPECT_EQ(fax->GetLocalFaxConfig(), s.available) << s.what;
        EXPECT_EQ(fax->GetFtpUrl(), s.url) << s.what;
        // Expected true in all steps, also where the fax is reported unavailable, so this value
        // does not follow GetLocalFaxConfig.
        EXPECT_TRUE(fax->GetNetFaxFtpConfig()) << s.what;
        EXPECT_EQ(fax->GetFtpUsername(), s.user) << s.what;
        // An empty password element clears the stored password, as the server's push shows by
        // turning "p" into "". A reply that leaves the element out keeps the old value.
        EXPECT_EQ(fax->GetFtpPassword(), s.password) << s.what;
        EXPECT_EQ(fax->GetSendRight(), s.send) << s.what;
        EXPECT_EQ(fax->GetRecvRight(), s.recv) << s.what;
    }
    EXPECT_TRUE(m_recorder->events.empty()) << "configuration replies post nothing";
}

// A getsip reply posts one event even when no entry in it is usable, so a receiver can tell an
// empty answer from none. An entry needs both ip and label: of the three in the second case, the
// one with a label alone is dropped and two remain.
TEST_F(NetFaxRules, SipPropertyReplies) {
    const wxString ns = "jabber:iq:getnetfaxproperty";
    struct Case {
        const char* what;
        wxString iq;
        int events;
        std::vector<wxString> sips;
    } cases[] = {
        {"a sip without label adds nothing but the event comes",
         Reply("result", "<x xmlns='jabber:iq:getnetfaxproperty' action='getsip'><sip><ip>10.0.0.1</ip></sip></x>"), 1,
         {}},
        {"complete and incomplete", Reply("result", "<x xmlns='jabber:iq:getnetfaxproperty' action='GETSIP'>"
                                                    "<sip><ip>10.0.0.1</ip><label>Main</label></sip>"
                                                    "<sip><label>No ip</label></sip><sip><ip>10.0.0.2</ip>"
                                                    "<label>Second</label></sip><other/></x>"),
         1, {"10.0.0.1", "10.0.0.2"}},
        {"error reply", Reply("error", "<x xmlns='jabber:iq:getnetfaxproperty' action='getsip'/>"), 0, {}},
        {"other action", Reply("result", "<x xmlns='jabber:iq:getnetfaxproperty' action='setsip'/>"), 0, {}},
        {"no payload", Reply("result", ""), 0, {}},
    };
    for (const Case& c : cases) {
        m_recorder->events.clear();
        RouteReply(ns, c.iq);
        ASSERT_EQ(static_cast<int>(m_recorder->events.size()), c.events) << c.what;
        // Cases without an event stop here, because events[0] does not exist for them.
        if (c.events == 0) continue;
        EXPECT_EQ(m_recorder->events[0].type, jabEVT_JABBER_NETFAX_SIPCOME) << c.what;
        std::vector<wxString> sips;
        for (const PropertyBean& p : m_recorder->events[0].properties) sips.push_back(p.sip);
        EXPECT_EQ(sips, c.sips) << c.what;
    }
}

// The remote name is the session id plus the extension of the bare name, taken from the last dot:
// report.final.tif in session s1 becomes s1.tif. Both slash kinds separate folders. The dot in
// /home/a.b/README belongs to a folder, so s5 gets no extension, while .hidden counts as all
// extension and gives s6.hidden.
TEST(NetFaxNames, BareAndRemoteNames) {
    struct Case {
        wxString path, session, bare, remote;
    } cases[] = {
        {"/home/a/docs/report.final.tif", "s1", "report.final.tif", "s1.tif"},
        {"C:\\Users\\a\\letter.pdf", "s2", "letter.pdf", "s2.pdf"},
        {"/home/a/noextension", "s3", "noextension", "s3"},
        {"plain.txt", "s4", "plain.txt", "s4.txt"},
        {"/home/a.b/README", "s5", "README", "s5"},
        {"/home/a/.hidden", "s6", ".hidden", "s6.hidden"},
        {"mixed\\dir/name.doc", "s7", "name.doc", "s7.doc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(netfax::BareFileName(c.path), c.bare) << c.path;
        EXPECT_EQ(netfax::RemoteFileName(c.session, c.path), c.remote) << c.path;
    }
    struct Safe {
        wxString name;
        bool safe;
    } safety[] = {{"s1.tif", true}, {"s1", true}, {".tif", true}, {"", false}, {".", false}, {"..", false},
                  {"../x", false}, {"a/b", false}, {"a\\b", false}, {"a\nb", false}, {"a\tb", false},
                  {wxString("a") + wxUniChar(0x7f), false}, {wxString::FromUTF8("f\xc3\xa4x"), true}};
    // The name must stay a single path component, so empty, ".", "..", both slashes and control
    // characters including 0x7f are refused. A leading dot as in ".tif" and letters outside ASCII
    // are accepted.
    for (const Safe& s : safety) EXPECT_EQ(netfax::IsSafeRemoteName(s.name), s.safe) << s.name;
}

// An address needs an ftp or ftps scheme in any letter case, a host, and no blanks or line breaks.
// The line break matters because FTP ends a command with one, so text after it would be read as a
// command of its own.
TEST(NetFaxNames, StoreAddresses) {
    struct Case {
        std::string url;
        bool accepted;
        bool implicitTls;
    } cases[] = {
        {"ftp://store.example/fax/", true, false}, {"FTPS://store.example:990", true, true},
        {"file:///etc/", false, false},            {"http://store.example/", false, false},
        {"ftp:///no-host", false, false},          {"ftp://host/a b", false, false},
        {"ftp://host/a\r\nDELE x", false, false},   {"store.example", false, false},
        {"sftp://host/", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cargou::IsFtpAddress(c.url), c.accepted) << c.url;
        // The implicit TLS question is put for accepted addresses alone; the third field of the
        // refused rows is a filler that nothing checks.
        if (c.accepted) {
            EXPECT_EQ(cargou::IsImplicitTls(c.url), c.implicitTls) << c.url;
        }
    }
    // The joined address has exactly one slash before the name, whether the base ends in none, one
    // or two. Query and fragment are dropped and the name is percent-encoded: "s 1%.tif" becomes
    // s%201%25.tif. The semicolon is encoded too, since a trailing ";type=a" in an FTP URL selects
    // the transfer type instead of being part of the name.
    struct Join {
        std::string url, name, expected;
    } joins[] = {
        {"ftp://h/fax/", "s1.tif", "ftp://h/fax/s1.tif"},
        {"ftp://h/fax", "s1.tif", "ftp://h/fax/s1.tif"},
        {"ftp://h", "s1.tif", "ftp://h/s1.tif"},
        {"ftp://h:21//", "s1", "ftp://h:21/s1"},
        {"ftp://h/fax/?x#y", "s 1%.tif", "ftp://h/fax/s%201%25.tif"},
        {"ftp://h/", "a;type=a", "ftp://h/a%3Btype%3Da"},
    };
    for (const Join& j : joins) EXPECT_EQ(cargou::JoinRemoteName(j.url, j.name), j.expected) << j.url << " " << j.name;
}

// Covers the refusals SendFile makes at once: it returns an empty string, keeps no job and posts
// no event. This differs from a bad store address, which the next test sees fail later through an
// event.
TEST_F(NetFaxRules, SendFileStartsNothingWhenItCannot) {
    talvix::test::TempAppHome home;
    NetFaxTransferManager* manager = NetFaxTransferManager::GetInstance();
    const std::string file = home.Dir() + "/doc.tif";
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // SendFile looks at the file.
    std::ofstream(file) << "fax";
    wxRecipientBeanArray one;
    one.Add(RecipientBean("Bob", "5550100"));
    struct Case {
        const char* what;
        wxString session;
        std::string path;
        bool withRecipients;
    } cases[] = {
        {"no recipients", "s1", file, false},
        {"missing file", "s1", home.Dir() + "/missing.tif", true},
        {"session id leaving the store", "../x", file, true},
        {"session id with a slash", "a/b", file, true},
        {"session id with a backslash", "a\\b", file, true},
        {"session id with a control character", "a\nb", file, true},
        {"session id '..' and no extension", "..", home.Dir() + "/noext", true},
    };
    // The file must exist, or the last case would be refused as missing and not for its name.
    // Without an extension the remote name is the bare session id "..", which is not a usable
    // name; with .tif it would be "...tif".
    std::ofstream(home.Dir() + "/noext") << "fax";
    for (const Case& c : cases) {
        EXPECT_EQ(manager->SendFile(c.session, wxString::FromUTF8(c.path), "", "", c.withRecipients ? one : wxRecipientBeanArray()),
                  "")
            << c.what;
        // Checked after each case, so a job left behind is reported with the case that caused it.
        EXPECT_EQ(manager->GetJobCount(), 0u) << c.what;
    }
    // Events still waiting in the queue reach the recorder only when pumped; without this the
    // check below could pass too early.
    talvix::test::PumpPending();
    EXPECT_TRUE(m_recorder->events.empty());
}

// SendFile accepts this job, and the address is turned down during the upload, so the failure
// arrives as an event and not as an empty return value.
TEST_F(NetFaxRules, AStoreAddressThatIsNotFtpFailsTheUpload) {
    talvix::test::TempAppHome home;
    const std::string target = home.Dir() + "/written";
    // The folder really exists, so a transfer that did follow the file address would have
    // somewhere to write. That gives the is_empty check below its meaning.
    std::filesystem::create_directory(target);
    const std::string file = home.Dir() + "/doc.tif";
    std::ofstream(file) << "fax";
    // The settings live in the singleton and replace whatever an earlier test left there. They
    // must be in place before SendFile starts the upload.
    DaxNetFaxManager::GetInstance()->SetFtpSettings({wxString::FromUTF8("file://" + target + "/"), "u", "p"});
    wxRecipientBeanArray one;
    one.Add(RecipientBean("Bob", "5550100"));
    NetFaxTransferManager* manager = NetFaxTransferManager::GetInstance();
    ASSERT_EQ(manager->SendFile("f1", wxString::FromUTF8(file), "", "", one), "f1");
    // The result comes through the event loop, so the test pumps until the event is recorded. By
    // then the job must be gone from the manager as well.
    ASSERT_TRUE(PumpUntil([&] { return m_recorder->Count(jabEVT_JABBER_NETFAX_UPLOADFAILED, "f1") == 1; }));
    EXPECT_EQ(manager->GetJobCount(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(target));
    EXPECT_EQ(m_recorder->Count(jabEVT_JABBER_NETFAX_UPLOADED, "f1"), 0u);
}

// Cancelling must end the upload thread within the wait limit, and the cancelled upload still has
// to report a failure to its receivers.
TEST_F(NetFaxRules, StopAndWaitCancelsAnUploadToAStoreThatNeverAnswers) {
    // A store that takes the connection and never greets: the upload would
    // wait for its stall time-out.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zero-initialised, so the port is 0 and the system picks a free one at bind. getsockname then
    // reads it back, in network byte order, for the URL.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The test never calls accept. The system completes the connection from the listen backlog, so
    // the client is connected but receives no greeting.
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const wxString url = wxString::Format("ftp://127.0.0.1:%d/", ntohs(address.sin_port));

    talvix::test::TempAppHome home;
    const std::string file = home.Dir() + "/doc.tif";
    std::ofstream(file) << "fax";
    DaxNetFaxManager::GetInstance()->SetFtpSettings({url, "u", "p"});
    wxRecipientBeanArray one;
    one.Add(RecipientBean("Bob", "5550100"));
    NetFaxTransferManager* manager = NetFaxTransferManager::GetInstance();
    ASSERT_EQ(manager->SendFile("stall", wxString::FromUTF8(file), "", "", one), "stall");
    // The upload has connected and waits for the greeting.
    pollfd pending{listener, POLLIN, 0};
    // A listening socket becomes readable when a connection is waiting. Waiting for that, up to 20
    // s, makes sure the stop hits an upload that is under way and not one that has yet to connect.
    ASSERT_EQ(poll(&pending, 1, 20000), 1);
    EXPECT_TRUE(manager->StopAndWait(talvix::test::kSlowWaitMs)) << "the upload thread did not end";
    // StopAndWait returns when the thread has ended, but the failure event may still be queued, so
    // it has to be pumped out before the job count is checked.
    ASSERT_TRUE(PumpUntil([&] { return m_recorder->Count(jabEVT_JABBER_NETFAX_UPLOADFAILED, "stall") == 1; }));
    EXPECT_EQ(manager->GetJobCount(), 0u);
    // The listener stays open until the end. Closing it earlier would reset the waiting
    // connection, and the upload could then fail by itself without being cancelled.
    close(listener);
}
