// Whole faxes: alice signs in to the real prosody of the test rig through
// the IM core, learns the fax service's configuration, uploads documents to
// a pyftpdlib store on loopback (TLS with the test CA's localhost
// certificate, or plain), and the server's module answers the fax requests
// and pushes each recipient's result.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "ChatConfig.h"
#include "DaxJabberJob.h"
#include "DaxNetFaxManager.h"
#include "NetFaxTransferManager.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "ftp_peer.h"
#include "imcore_fixture.h"
#include "netfax_fixture.h"
#include "prosody_server.h"
#include "xmpp_signin.h"

using talvix::test::BareXmppClient;
using talvix::test::FaxEventRecorder;
using talvix::test::FtpPeer;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

namespace {

// One constant serves as the store account's password, the password in the default fixture and the
// text TearDown looks for in the log. It has to stay distinctive, because an ordinary word could
// turn up in the log by chance and fail every test.
const char* const kFtpPassword = "Fax-Store-Secret-7731";

/// Standard error of this process, kept in a file while the object lives,
/// then written back; what the client logged can be read in between.
class StderrCapture {
public:
    // The redirection works on descriptor 2 itself, so output that bypasses stdio is captured too.
    // Flushing first sends text that is already buffered to the real standard error. mkstemp
    // rewrites the X's in place, so the name must be a writable array, and fd can be closed once
    // descriptor 2 refers to the file.
    StderrCapture() {
        std::fflush(stderr);
        char name[] = "/tmp/netfax-stderr-XXXXXX";
        const int fd = mkstemp(name);
        m_path = name;
        m_saved = dup(2);
        dup2(fd, 2);
        close(fd);
    }
    // The order matters: the text is read while the file still exists, descriptor 2 is put back,
    // and only then is the text written, so that it reaches the real standard error and not the
    // file about to be removed.
    ~StderrCapture() {
        const std::string text = Text();
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        std::fputs(text.c_str(), stderr);
        std::remove(m_path.c_str());
    }
    // Opens the file again by its path, so reading starts at the beginning and leaves the write
    // position of descriptor 2 alone. It can be called repeatedly while the capture goes on.
    std::string Text() const {
        std::fflush(stderr);
        std::ifstream in(m_path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string m_path;
    int m_saved = -1;
};

// What the store offers (ftpTls) and what the client is told to demand (tlsSetting) are set
// separately, so a test can make them disagree. Likewise, a fixturePassword other than
// kFtpPassword makes the store refuse the login.
struct StoreSetup {
    bool ftpTls = true;
    std::string fixturePassword = kFtpPassword;  // what the service hands out
    wxString tlsSetting = "required";
};

// Both arguments are pasted into the JSON unescaped, so they must not contain quotes or
// backslashes. The tests rely on the details: the second SIP entry has no label, and only 5550101
// has a result code, 3.
std::string Fixture(const std::string& url, const std::string& password) {
    return R"({"netfax": {"ftpurl": ")" + url + R"(", "username": "fax", "password": ")" + password +
           R"(", "sendright": "true", "recvright": "false",
              "sip": [{"ip": "10.0.0.7", "label": "Main"}, {"ip": "10.0.0.8"}],
              "codes": {"5550101": 3}}})";
}

// The numbers go with the codes in Fixture: Carol's 5550101 is listed there with 3, while Bob's
// 5550100 is not listed and is expected to come back as 0.
wxRecipientBeanArray BobAndCarol() {
    wxRecipientBeanArray list;
    list.Add(RecipientBean("Bob", "5550100"));
    list.Add(RecipientBean("Carol", "5550101"));
    return list;
}

class NetFaxSession : public ::testing::Test {
protected:
    // The capture begins before Start, so whatever is logged during sign-in and configuration is
    // searched for the password as well.
    void SetUp() override { m_stderr = std::make_unique<StderrCapture>(); }
    void TearDown() override {
        // Every upload of the test is reported before the servers go.
        EXPECT_TRUE(PumpUntil([] { return NetFaxTransferManager::GetInstance()->GetJobCount() == 0; }, kSlowWaitMs));
        // The clients go before the servers they talk to. The log is read after
        // DaxJabberJob::Release, so messages from the shutdown are included, and before m_stderr
        // is reset, which deletes the file.
        m_recorder.reset();
        m_ops.reset();
        DaxJabberJob::Release();
        m_server.reset();
        m_ftp.reset();
        m_home.reset();
        const std::string logged = m_stderr->Text();
        m_stderr.reset();
        EXPECT_EQ(logged.find(kFtpPassword), std::string::npos) << "the client logged the FTP password";
    }

    /// Starts the store and the server, signs alice in and waits for the fax configuration.
    bool Start(const StoreSetup& setup = StoreSetup()) {
        // The store has to run first, because its URL goes into the fixture the server is started
        // with. Failures are reported with ADD_FAILURE and a false return, since the ASSERT macros
        // only work in functions returning void; callers wrap the call in ASSERT_TRUE to stop
        // there.
        m_ftp = std::make_unique<FtpPeer>(FtpPeer::Options{setup.ftpTls, "fax", kFtpPassword});
        if (!m_ftp->Start()) {
            ADD_FAILURE() << m_ftp->Error();
            return false;
        }
        ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}, {"ops", "secret"}};
        o.pushers = {"ops@localhost"};
        o.fixtureJson = Fixture(m_ftp->Url(), setup.fixturePassword);
        m_server = std::make_unique<ProsodyServer>(o);
        if (!m_server->Start()) {
            ADD_FAILURE() << m_server->Error();
            return false;
        }
        m_home = std::make_unique<talvix::test::TempAppHome>();
        SetConfig_("netfax", "FtpTls", setup.tlsSetting);
        // The recorder exists before sign-in, so no event of the session can arrive unrecorded.
        m_recorder = std::make_unique<FaxEventRecorder>();
        if (!talvix::test::StartSignIn(*m_server, "alice", "secret") ||
            !PumpUntil([] { return DaxJabberJob::GetInstance()->IsConnected(); }, kSlowWaitMs)) {
            ADD_FAILURE() << "alice did not sign in\n" << m_server->Log();
            return false;
        }
        DaxNetFaxManager::GetInstance()->GetNetFaxConfig();
        const wxString url = wxString::FromUTF8(m_ftp->Url());
        // The configuration arrives asynchronously. Waiting for this store's own URL, not just a
        // non-empty one, means an address left in the singleton by an earlier test would not pass
        // for the answer.
        if (!PumpUntil([&] { return DaxNetFaxManager::GetInstance()->GetFtpUrl() == url; }, kSlowWaitMs)) {
            ADD_FAILURE() << "no fax configuration\n" << m_server->Log();
            return false;
        }
        return true;
    }

    // Needs Start to have run, as the file goes into m_home. The unnamed stream is destroyed at
    // the end of its statement, so the bytes are flushed and the file closed before the path is
    // handed to an upload.
    wxString Document(const std::string& name, const std::string& bytes) {
        const std::string path = m_home->Dir() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return wxString::FromUTF8(path);
    }
    // Counts from the creation of the recorder, not from this call. To wait for a second event of
    // the same type and session, pass 2.
    bool WaitFor(wxEventType type, const wxString& session, size_t count = 1) {
        return PumpUntil([&] { return m_recorder->Count(type, session) >= count; }, kSlowWaitMs);
    }
    /// Whether the server saw a fax request for `session`. Asked after the
    /// upload's event: a getresult sent now reaches the server after any
    /// request the upload sent, and its answer names the fax only when the
    /// server has it.
    bool ServerHasFax(const wxString& session) {
        // Remembering how many events there were keeps an answer to an earlier request from being
        // taken for this one. The first ALLRESULTCOME after that point decides: true if its text
        // is the session, false if not. If none arrives, the test also fails.
        const size_t before = m_recorder->events.size();
        DaxNetFaxManager::GetInstance()->GetNetFaxResult(session);
        EXPECT_TRUE(PumpUntil(
            [&] {
                for (size_t i = before; i < m_recorder->events.size(); ++i)
                    if (m_recorder->events[i].type == jabEVT_JABBER_NETFAX_ALLRESULTCOME) return true;
                return false;
            },
            kSlowWaitMs));
        for (size_t i = before; i < m_recorder->events.size(); ++i)
            if (m_recorder->events[i].type == jabEVT_JABBER_NETFAX_ALLRESULTCOME) return m_recorder->events[i].text == session;
        return false;
    }
    // Signs in on first use and is then reused, so only tests that push through the server pay for
    // the extra connection. It requires Start, and the account works for pushes because Start
    // lists it in pushers.
    BareXmppClient& Ops() {
        if (!m_ops) {
            m_ops = std::make_unique<BareXmppClient>("ops", "localhost", "secret", "ops", "127.0.0.1", m_server->Port(),
                                                     m_server->CaFile());
            EXPECT_TRUE(m_ops->SignIn(kSlowWaitMs));
        }
        return *m_ops;
    }

    std::unique_ptr<StderrCapture> m_stderr;
    std::unique_ptr<FtpPeer> m_ftp;
    std::unique_ptr<ProsodyServer> m_server;
    std::unique_ptr<talvix::test::TempAppHome> m_home;
    std::unique_ptr<FaxEventRecorder> m_recorder;
    std::unique_ptr<BareXmppClient> m_ops;
};

}  // namespace

TEST_F(NetFaxSession, SignInBringsTheConfigurationAndOnlyTheServerChangesIt) {
    ASSERT_TRUE(Start());
    DaxNetFaxManager* fax = DaxNetFaxManager::GetInstance();
    EXPECT_EQ(fax->GetFtpUsername(), "fax");
    EXPECT_EQ(fax->GetFtpPassword(), kFtpPassword);
    EXPECT_TRUE(fax->GetLocalFaxConfig());
    EXPECT_TRUE(fax->GetNetFaxFtpConfig());
    EXPECT_TRUE(fax->GetSendRight());
    EXPECT_FALSE(fax->GetRecvRight());

    // The SIP properties: the one without a label is left out.
    fax->GetNetFaxSip();
    // Fax events that belong to no upload are recorded under an empty session. The ASSERT also
    // guards the [0] on the next line.
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_NETFAX_SIPCOME, ""));
    const auto sip = m_recorder->Of(jabEVT_JABBER_NETFAX_SIPCOME, "")[0].properties;
    ASSERT_EQ(sip.size(), 1u);
    EXPECT_EQ(sip[0].sip, "10.0.0.7");
    EXPECT_EQ(sip[0].label, "Main");

    // bob, another client, cannot hand alice a store address: the IM core refuses it.
    BareXmppClient bob("bob", "localhost", "secret", "b", "127.0.0.1", m_server->Port(), m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    // The full address, resource included, is needed: a server answers an iq sent to a bare
    // account address itself, and alice's client would never see it.
    bob.Send("<iq type='set' to='alice@localhost/DAXJABBER' id='b1'><x xmlns='jabber:iq:getnetfaxconfig' "
             "action='available'><ftpurl>file:///tmp/</ftpurl><password>x</password></x></iq>");
    std::string answer;
    // Alice's client lives in this same process and can only refuse while events are pumped, so
    // PumpUntil does the waiting and each round merely looks for the reply. Either quote style
    // around the id is accepted.
    ASSERT_TRUE(PumpUntil([&] { return !(answer = bob.WaitForIq([](const std::string& iq) {
                                            return iq.find("'b1'") != std::string::npos ||
                                                   iq.find("\"b1\"") != std::string::npos;
                                        }, 0)).empty(); },
                          kSlowWaitMs));
    EXPECT_NE(answer.find("forbidden"), std::string::npos) << answer;
    EXPECT_EQ(fax->GetFtpUrl(), wxString::FromUTF8(m_ftp->Url()));
    EXPECT_EQ(fax->GetFtpPassword(), kFtpPassword);

    // The server says the service is gone: only the availability changes.
    Ops().Send("<iq type='set' to='localhost' id='o1'><push xmlns='urn:talvix:push'><iq type='set' "
               "to='alice@localhost/DAXJABBER' id='c2'><x xmlns='jabber:iq:getnetfaxconfig' action='unavailable'/>"
               "</iq></push></iq>");
    ASSERT_TRUE(PumpUntil([&] { return !fax->GetLocalFaxConfig(); }, kSlowWaitMs));
    EXPECT_TRUE(fax->GetNetFaxFtpConfig());
    EXPECT_EQ(fax->GetFtpUsername(), "fax");
    EXPECT_TRUE(fax->GetSendRight());
}

TEST_F(NetFaxSession, AFaxIsUploadedRequestedAndItsResultsArrive) {
    ASSERT_TRUE(Start());
    std::string bytes;
    // Gives all values from 0 to 250 in a cycle of 251 bytes; i = 36, for example, gives 252 % 251
    // = 1. The cycle does not line up with power-of-two blocks, so a lost or swapped block shows,
    // and zero and line-end bytes reveal any text conversion.
    for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7 % 251);
    // Of the two dots only the last counts: the stored name is expected to be s1.tif, while the
    // request still carries report.final.tif.
    const wxString path = Document("report.final.tif", bytes);
    NetFaxTransferManager* upload = NetFaxTransferManager::GetInstance();
    ASSERT_EQ(upload->SendFile("s1", path, "", "10.0.0.7", BobAndCarol()), "s1");

    ASSERT_TRUE(WaitFor(jabEVT_JABBER_NETFAX_UPLOADED, "s1")) << m_server->Log();
    // The store is another process: its file is awaited, not read once.
    std::string stored;
    EXPECT_TRUE(PumpUntil([&] { return (stored = m_ftp->ReadStored("s1.tif")) == bytes; }, kSlowWaitMs))
        << "the store holds " << stored.size() << " of " << bytes.size() << " bytes";
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_NETFAX_RESULTCOME, "s1")) << m_server->Log();
    EXPECT_NE(m_server->Log().find("talvix-netfax send sessionId=s1 filename=report.final.tif realfilename=s1.tif "
                                   "senderId=alice sendernum= sipip=10.0.0.7 recipients=Bob:5550100,Carol:5550101"),
              std::string::npos)
        << m_server->Log();
    const auto result = m_recorder->Of(jabEVT_JABBER_NETFAX_RESULTCOME, "s1")[0];
    EXPECT_TRUE(result.onGuiThread);
    EXPECT_EQ(result.fileName, "report.final.tif");
    ASSERT_EQ(result.recipients.size(), 2u);
    EXPECT_EQ(result.recipients[0].nick, "Bob");
    EXPECT_EQ(result.recipients[0].code, 0);
    EXPECT_EQ(result.recipients[1].number, "5550101");
    EXPECT_EQ(result.recipients[1].code, 3);
    EXPECT_EQ(m_recorder->Count(jabEVT_JABBER_NETFAX_UPLOADFAILED, "s1"), 0u);

    // The stored results on request, and a resend reports again.
    ASSERT_TRUE(ServerHasFax("s1"));
    const auto all = m_recorder->Of(jabEVT_JABBER_NETFAX_ALLRESULTCOME, "s1")[0];
    ASSERT_EQ(all.recipients.size(), 2u);
    EXPECT_EQ(all.recipients[1].code, 3);
    DaxNetFaxManager::GetInstance()->ReSendFailedNetFax("s1");
    // The first result is already recorded, so only a count of 2 proves that the resend produced
    // another.
    EXPECT_TRUE(WaitFor(jabEVT_JABBER_NETFAX_RESULTCOME, "s1", 2));
}

TEST_F(NetFaxSession, TwoFaxesAtOnceEachReportTheirOwnSession) {
    ASSERT_TRUE(Start());
    const std::string big(2 * 1024 * 1024, 'a');
    NetFaxTransferManager* upload = NetFaxTransferManager::GetInstance();
    ASSERT_EQ(upload->SendFile("s2", Document("letter.pdf", big), "8000", "", BobAndCarol()), "s2");
    ASSERT_EQ(upload->SendFile("s3", Document("scan", "small"), "", "", BobAndCarol()), "s3");
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_NETFAX_UPLOADED, "s2"));
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_NETFAX_UPLOADED, "s3"));
    EXPECT_EQ(m_recorder->Count(jabEVT_JABBER_NETFAX_UPLOADED, "s2"), 1u);
    EXPECT_EQ(m_recorder->Count(jabEVT_JABBER_NETFAX_UPLOADED, "s3"), 1u);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 2 MB.
    EXPECT_TRUE(m_ftp->ReadStored("s2.pdf") == big);
    EXPECT_EQ(m_ftp->ReadStored("s3"), "small") << "a file without extension keeps the bare session id";
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_NETFAX_RESULTCOME, "s2"));
    ASSERT_TRUE(WaitFor(jabEVT_JABBER_NETFAX_RESULTCOME, "s3"));
    // The space at the end is part of the check: it shows that the stored name stops at s3, with
    // no extension added.
    EXPECT_NE(m_server->Log().find("sessionId=s3 filename=scan realfilename=s3 "), std::string::npos);
    EXPECT_NE(m_server->Log().find("sessionId=s2 filename=letter.pdf realfilename=s2.pdf senderId=alice sendernum=8000"),
              std::string::npos);
}

struct Outcome {
    const char* name;
    StoreSetup setup;
    bool uploaded;
};

// googletest finds this by argument lookup and uses it to show the parameter; without it the raw
// bytes of the struct would be printed.
void PrintTo(const Outcome& o, std::ostream* out) { *out << o.name; }

class NetFaxUploadOutcome : public NetFaxSession, public ::testing::WithParamInterface<Outcome> {};

TEST_P(NetFaxUploadOutcome, UploadsOrFailsWithoutAFaxRequest) {
    ASSERT_TRUE(Start(GetParam().setup));
    ASSERT_EQ(NetFaxTransferManager::GetInstance()->SendFile("o1", Document("memo.txt", "memo"), "", "", BobAndCarol()),
              "o1");
    const wxEventType expected = GetParam().uploaded ? jabEVT_JABBER_NETFAX_UPLOADED : jabEVT_JABBER_NETFAX_UPLOADFAILED;
    // Waits for either event, so a wrong outcome fails at once in the count below instead of
    // running into the timeout.
    ASSERT_TRUE(PumpUntil([&] {
        return m_recorder->Count(jabEVT_JABBER_NETFAX_UPLOADED, "o1") + m_recorder->Count(jabEVT_JABBER_NETFAX_UPLOADFAILED, "o1") > 0;
    }, kSlowWaitMs));
    EXPECT_EQ(m_recorder->Count(expected, "o1"), 1u);
    EXPECT_EQ(ServerHasFax("o1"), GetParam().uploaded) << m_server->Log();
    // Both sides are booleans: after a failed upload the store must not hold the complete memo,
    // and after a good one it must.
    EXPECT_EQ(m_ftp->ReadStored("o1.txt") == "memo", GetParam().uploaded);
    if (!GetParam().uploaded) {
        EXPECT_EQ(m_server->Log().find("talvix-netfax send"), std::string::npos) << "no fax request";
    }
}

// With a plain store the setting decides: "required" fails the upload, "try" goes on without TLS.
// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Stores, NetFaxUploadOutcome,
    ::testing::Values(Outcome{"RefusedLogin", StoreSetup{true, "not-the-password", "required"}, false},
                      Outcome{"TlsRequiredPlainStore", StoreSetup{false, kFtpPassword, "required"}, false},
                      Outcome{"TlsTriedPlainStore", StoreSetup{false, kFtpPassword, "try"}, true},
                      Outcome{"TlsStore", StoreSetup{true, kFtpPassword, "required"}, true}),
    [](const ::testing::TestParamInfo<Outcome>& info) { return std::string(info.param.name); });
