// The organisation download end to end: a signed-in client asks the real
// prosody of the test rig, the replies come in chunks, and the users land in
// the user's User.db, where the people store finds them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "DaxUserSimpleInfo.h"
#include "OrgUserDatabase.h"
#include "bare_xmpp_client.h"
#include "capability_skip.h"
#include "echo_feature.h"
#include "imcore_fixture.h"
#include "orgdownload_fixture.h"
#include "prosody_server.h"
#include "xmpp_signin.h"

using talvix::test::BareXmppClient;
using talvix::test::OfflineOrgListener;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;
using talvix::test::RawDb;
using talvix::test::WaitForDownloadEnd;

namespace {

constexpr int kPlainUsers = 3000;
constexpr int kSpecialUsers = 4;
constexpr int kUsers = kPlainUsers + kSpecialUsers;
constexpr int kChunkRecords = 400;
// Rounds up, so the last, partly filled chunk is counted: (3004 + 399) / 400 is 8, seven chunks of
// 400 records and one of 204. Download() waits for this many events.
constexpr int kChunks = (kUsers + kChunkRecords - 1) / kChunkRecords;

// A name with a quote and SQL in it, to be stored as it stands. Fixture() spells it out again in
// its JSON, so the two must be changed together.
const char* const kObrien = "O'Brien');DROP TABLE x;--";
const char* const kZoe = "Zo\xc3\xab \xe5\xbc\xa0\xe4\xb8\x89";

// Produces the server's data as JSON. The four special users come first and cover a resource,
// missing fields, a name full of quotes and a name outside ASCII; the plain users then make the
// answer long enough for several chunks.
std::string Fixture() {
    std::ostringstream out;
    out << R"({"departments": [{"id": "d1", "name": "Sales", "parent": ""}], "users": {)"
        << R"("res@localhost": {"name": "Res", "resource": "pc", "depart": "d1", "type": "66", "voip": "8100"},)"
        << R"("empty@localhost": {"name": "Empty"},)"
        << R"("obrien@localhost": {"name": "O'Brien');DROP TABLE x;--", "depart": "d1"},)"
        << R"("zoe@localhost": {"name": ")" << kZoe
        << R"(", "depart": "d1", "voip": "8001", "type": "67", "sex": "1", "age": "33", "abcname": "zoe"})";
    // Numbering from 1000 gives u1000 to u3999, so user u1007 is "Person 7" with mobile "+1 555 7"
    // and extension 7007. The comma leads each entry because the last special user is written
    // without one.
    for (int i = 0; i < kPlainUsers; ++i)
        out << ",\"u" << 1000 + i << "@localhost\": {\"name\": \"Person " << i << "\", \"depart\": \"d1\", "
            << "\"mobile\": \"+1 555 " << i << "\", \"voip\": \"" << 7000 + i << "\", \"type\": \"66\"}";
    // Also closes the users object. The canned reply belongs to the echo test at the end, which
    // looks for its name with the entities decoded.
    out << R"(}, "iq_replies": {"jabber:iq:talvixecho": ["<x xmlns='jabber:iq:talvixecho'><name>A &amp; B &lt;C&gt;</name></x>"]}})";
    return out.str();
}

// One server serves the whole suite, while every test signs in anew with a home of its own. A test
// therefore begins with no User.db but shares the process-wide OrgDownload, which TearDown puts
// back in order.
class OrgDownloadSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}};
        o.fixtureJson = Fixture();
        o.downloadChunkRecords = kChunkRecords;
        s_server = std::make_unique<ProsodyServer>(o);
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        // A failed start in SetUpTestSuite can leave a server object that is not running, so both
        // are checked before a sign-in is tried.
        ASSERT_TRUE(s_server && s_server->IsRunning());
        ASSERT_TRUE(WaitForDownloadEnd());
        m_home = std::make_unique<talvix::test::TempAppHome>();
        ASSERT_TRUE(talvix::test::StartSignIn(*s_server, "alice", "secret"));
        ASSERT_TRUE(PumpUntil([] { return DaxJabberJob::GetInstance()->IsConnected(); }, kSlowWaitMs)) << s_server->Log();
        m_folder = DaxJabberJob::GetInstance()->GetUserLocal();
        m_path = wxFileName(m_folder, "User.db").GetFullPath();
        m_listener = std::make_unique<OfflineOrgListener>();
    }
    void TearDown() override {
        // The order counts: the download has to end before its hook is taken away, the people
        // store and the job are closed next, and the home they worked in goes last.
        EXPECT_TRUE(WaitForDownloadEnd());
        m_download->SetRecordHook(nullptr);
        m_download->SetUpdateVal(0);
        m_listener.reset();
        DaxPeopleStore::Close();
        DaxJabberJob::Release();
        m_home.reset();
    }

    /// Asks for the whole organisation and waits until it is written.
    bool Download() {
        // The listener counts for the whole test, so a second download is measured from the count
        // at its start.
        const int before = m_listener->events;
        m_download->SendDownloadOrg(s_server->Domain(), "0");
        // Waiting for the thread alone could succeed before the first reply has come, so the
        // events of all chunks are awaited first. The result says that the chunks arrived and were
        // taken, not that they were written: it is also true when the database cannot be used.
        return PumpUntil([&] { return m_listener->events - before >= kChunks; }, kSlowWaitMs) && WaitForDownloadEnd() &&
               m_download->GetStoredChunkCount() == 0;
    }

    static std::unique_ptr<ProsodyServer> s_server;
    std::unique_ptr<talvix::test::TempAppHome> m_home;
    std::unique_ptr<OfflineOrgListener> m_listener;
    wxString m_folder;
    wxString m_path;
    OrgDownload* m_download = OrgDownload::GetInstance();
};
std::unique_ptr<ProsodyServer> OrgDownloadSession::s_server;

}  // namespace

TEST_F(OrgDownloadSession, EveryUserLandsInBothTablesOnce) {
    ASSERT_TRUE(Download()) << s_server->Log();
    EXPECT_EQ(m_listener->events, kChunks) << "one event per chunk";
    EXPECT_EQ(m_download->GetMax(), kUsers);
    // 3004 records numbered from 1 leave the counter at 3005.
    EXPECT_EQ(m_download->GetUpdateVal(), kUsers + 1) << "the counter after the last record";
    EXPECT_EQ(m_download->GetUpdateFlag(), 1);
    EXPECT_EQ(m_download->GetDownloadAll(), 1);
    EXPECT_TRUE(m_download->GetIsFinished());
    EXPECT_TRUE(m_download->GetIsWriting());

    RawDb db(m_path);
    ASSERT_TRUE(db.IsOk());
    EXPECT_EQ(db.Count("daxuser_simple"), kUsers);
    EXPECT_EQ(db.Count("daxuser_rich"), kUsers);
    struct Col {
        const char* jid;
        const char* column;
        std::string value;
    };
    // What the server leaves out must arrive as the column's default: "empty" has a name and
    // nothing else, so its department is NULL, its type 0 and its phone empty text.
    const Col cols[] = {
        {"res@localhost", "fulljid", "res@localhost/pc"},
        {"res@localhost", "usertype", "66"},
        {"empty@localhost", "departid", "<null>"},
        {"empty@localhost", "usertype", "0"},
        {"empty@localhost", "voipphone", ""},
        {"obrien@localhost", "username", kObrien},
        {"obrien@localhost", "nick", kObrien},
        {"zoe@localhost", "username", kZoe},
        {"zoe@localhost", "sex", "1"},
        {"zoe@localhost", "abcname", "zoe"},
        {"u1007@localhost", "mobile", "+1 555 7"},
        {"u1007@localhost", "departid", "d1"},
    };
    for (const Col& c : cols)
        EXPECT_EQ(db.One(std::string("SELECT ") + c.column + " FROM daxuser_simple WHERE userjid = ?", c.jid), c.value)
            << c.jid << " " << c.column;
    EXPECT_EQ(db.One("SELECT age FROM daxuser_rich WHERE userjid = ?", "zoe@localhost"), "33");
    EXPECT_EQ(db.One("SELECT age FROM daxuser_rich WHERE userjid = ?", "empty@localhost"), "0");

    // The organisation's directory is the user's alone.
    struct stat st {};
    ASSERT_EQ(stat(m_folder.utf8_str().data(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(m_path.utf8_str().data(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A user known only from the download is found without the server.
    const DaxUserSimpleInfo zoe = GetUserSimpleInfo("zoe@localhost/phone");
    ASSERT_TRUE(zoe.IsValid());
    EXPECT_EQ(zoe.GetNick(), wxString::FromUTF8(kZoe));
    EXPECT_EQ(zoe.GetVoipPhone(), "8001");
    EXPECT_EQ(zoe.GetUserType(), "67");
    EXPECT_EQ(zoe.GetGender(), 1);
    DaxPeopleStore* store = DaxPeopleStore::ForFolder(m_folder);
    ASSERT_NE(store, nullptr);
    int64_t cursor = 0;
    size_t shown = 0;
    bool zoeShown = false;
    // Reads on from where the cursor stands, 1000 users at a time. For 3004 users the slices are
    // 1000, 1000, 1000 and 4, and a short slice ends the loop.
    for (;;) {
        const std::vector<OrgUserRecord> slice = store->LoadUsers("localhost", &cursor, 1000, true);
        shown += slice.size();
        for (const OrgUserRecord& u : slice) zoeShown = zoeShown || (u.jid == "zoe@localhost" && u.depart == "d1");
        if (slice.size() < 1000) break;
    }
    EXPECT_EQ(shown, static_cast<size_t>(kUsers));
    EXPECT_TRUE(zoeShown);
    // The cursor goes back to 0 within the call, so an empty result comes from the last argument
    // and not from a cursor already at the end.
    EXPECT_EQ(store->LoadUsers("localhost", &(cursor = 0), 1000, false).size(), 0u) << "only the signed-in tree";
    DaxPeopleStore::Close();
}

TEST_F(OrgDownloadSession, ASecondDownloadUpdatesRowsAndKeepsAStoredDepartment) {
    ASSERT_TRUE(Download());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.utf8_str().data(), &db), SQLITE_OK);
        // Marks two rows by hand. The server sends a name for "empty" but no department or type,
        // so the name must be replaced while 'kept' and '9' survive; u1001 simply gets its name
        // back.
        ASSERT_EQ(sqlite3_exec(db,
                               "UPDATE daxuser_simple SET username = 'stale', departid = 'kept', usertype = '9'"
                               " WHERE userjid = 'empty@localhost';"
                               "UPDATE daxuser_simple SET username = 'stale' WHERE userjid = 'u1001@localhost';",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    m_download->SetUpdateVal(0);
    ASSERT_TRUE(Download());
    RawDb db(m_path);
    EXPECT_EQ(db.Count("daxuser_simple"), kUsers);
    EXPECT_EQ(db.Count("daxuser_rich"), kUsers);
    EXPECT_EQ(db.One("SELECT username FROM daxuser_simple WHERE userjid = ?", "empty@localhost"), "Empty");
    EXPECT_EQ(db.One("SELECT departid FROM daxuser_simple WHERE userjid = ?", "empty@localhost"), "kept");
    EXPECT_EQ(db.One("SELECT usertype FROM daxuser_simple WHERE userjid = ?", "empty@localhost"), "9");
    EXPECT_EQ(db.One("SELECT username FROM daxuser_simple WHERE userjid = ?", "u1001@localhost"), "Person 1");
}

TEST_F(OrgDownloadSession, StopEndsTheWritingBeforeTheNextRecord) {
    m_download->SetRecordHook([this](int counter) {
        if (counter == 1000) m_download->SetIsStop(true);  // as the progress window's cancel does
    });
    // True even for a stopped download, since the remaining chunks still arrive and are taken from
    // the store without being written.
    ASSERT_TRUE(Download());
    EXPECT_TRUE(m_download->GetIsFinished());
    EXPECT_EQ(m_download->GetUpdateVal(), 1000);
    RawDb db(m_path);
    // The hook is called before its record is written, so a stop at 1000 leaves records 1 to 999
    // and the counter at 1000.
    EXPECT_EQ(db.Count("daxuser_simple"), 999);
}

TEST_F(OrgDownloadSession, QuittingWaitsForTheDownloadWithItsChunkCommitted) {
    // Set on the download's thread and read by the GUI thread, hence atomic.
    std::atomic<bool> reached{false};
    m_download->SetRecordHook([&](int counter) {
        if (counter != 1500) return;
        reached = true;
        // Hold this record until the quit has asked the download to stop.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_download->GetIsStop() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    m_download->SendDownloadOrg(s_server->Domain(), "0");
    ASSERT_TRUE(PumpUntil([&] { return reached.load(); }, kSlowWaitMs));
    // Sets the stop flag that the held hook is waiting for, then waits for the thread. On return
    // no writing may be under way, so the file can be read at once.
    m_download->StopAndWait(true);  // what the library does at exit
    EXPECT_FALSE(m_download->IsRunning());
    RawDb db(m_path);
    // Three full chunks make 1200 records, and the fourth was broken off at 1500. Its first 299
    // must be in the file too, so the quit may not discard a chunk that is partly written.
    EXPECT_EQ(db.Count("daxuser_simple"), 1499) << "every record before the stop, committed";
    EXPECT_EQ(db.Count("daxuser_rich"), 1499);
}

TEST_F(OrgDownloadSession, APushFromAnotherUserIsRefusedAndWritesNothing) {
    BareXmppClient bob("bob", "localhost", "secret", "evil", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    struct Case {
        const char* id;
        const char* type;
        const char* answer;  // what bob gets back, empty: nothing
    };
    // A refused "set" is answered with an error, but a "result" gets no answer in XMPP, so the
    // second push has nothing to wait for.
    const Case cases[] = {{"push1", "set", "forbidden"}, {"push2", "result", ""}};
    for (const Case& c : cases) {
        // The push is complete in itself, with chunk 1 of a batch of 1, so a client that accepted
        // it would start writing at once and the checks below would see it.
        bob.Send(std::string("<iq type='") + c.type + "' id='" + c.id +
                 "' to='alice@localhost/DAXJABBER'><x xmlns='jabber:iq:downloadallusers' downloadall='1'>"
                 "<info>YUBsb2NhbGhvc3R8fA==</info><num>1</num><max>1</max><batch>1</batch></x></iq>");
        if (*c.answer) {
            std::string reply;
            ASSERT_TRUE(PumpUntil(
                [&] {
                    // The zero timeout makes this a quick look. Alice's client lives in this
                    // process and needs its event loop turning to answer bob, so PumpUntil does
                    // the waiting.
                    reply = bob.WaitForIq([&](const std::string& iq) { return iq.find(c.id) != std::string::npos; }, 0);
                    return !reply.empty();
                },
                kSlowWaitMs));
            EXPECT_NE(reply.find(c.answer), std::string::npos) << reply;
        }
    }
    // A stanza after the pushes comes back to bob only once alice's client handled them.
    bob.Send("<iq type='get' id='ping1' to='alice@localhost/DAXJABBER'><ping xmlns='urn:xmpp:ping'/></iq>");
    ASSERT_TRUE(PumpUntil(
        [&] { return !bob.WaitForIq([](const std::string& iq) { return iq.find("ping1") != std::string::npos; }, 0).empty(); },
        kSlowWaitMs));
    EXPECT_EQ(m_download->GetStoredChunkCount(), 0u);
    EXPECT_FALSE(m_download->IsRunning());
    EXPECT_EQ(m_listener->events, 0);
    // The file need not exist at all; the first half keeps RawDb from being asked about a missing
    // one.
    EXPECT_FALSE(wxFileExists(m_path) && RawDb(m_path).Count("daxuser_simple") > 0);
}

TEST_F(OrgDownloadSession, AFileThatIsNotADatabaseIsReportedAndTheNextDownloadWorksOnceFixed) {
    // No download has run in this new home yet, so the folder may be missing and the broken file
    // could not be put there.
    ASSERT_TRUE(wxFileName::Mkdir(m_folder, 0700, wxPATH_MKDIR_FULL));
    std::ofstream(m_path.ToStdString()) << std::string(4096, 'j');
    testing::internal::CaptureStderr();
    const bool done = Download();
    // Fetched before the first ASSERT, since that could leave the test with stderr still captured.
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done);
    EXPECT_TRUE(m_download->GetIsFinished());
    EXPECT_NE(log.find("cannot use the user database"), std::string::npos) << log;
    // With 3004 records, a message for each failed write would be far above this limit.
    EXPECT_LT(std::count(log.begin(), log.end(), '\n'), 10) << "one clear line, not one per record";
    // The user is told (the progress window fails) and no download time is saved.
    EXPECT_TRUE(m_download->GetIsFailed());
    EXPECT_EQ(m_download->GetUpdateFlag(), 0);

    ASSERT_TRUE(wxRemoveFile(m_path));
    ASSERT_TRUE(Download());
    EXPECT_EQ(RawDb(m_path).Count("daxuser_simple"), kUsers);
    EXPECT_FALSE(m_download->GetIsFailed());
    EXPECT_EQ(m_download->GetUpdateFlag(), 1);
}

TEST_F(OrgDownloadSession, AReadOnlyFileIsReportedAndTheNextDownloadWorksOnceFixed) {
    ASSERT_TRUE(Download());
    // A connection opened earlier would keep its right to write; after this the next download has
    // to open the file again and meets the new permissions.
    OrgUserDatabase::GetInstance()->Close();
    // Root writes any file it may open: for root the file is made immutable instead.
    auto readOnly = [&](bool on) {
        // Others than root are stopped by the mode bits, 0400 against 0600.
        if (geteuid() != 0) return chmod(m_path.utf8_str().data(), on ? 0400 : 0600) == 0;
        const int fd = open(m_path.utf8_str().data(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        // The present flags are read first so that just the immutable bit changes. The comma
        // expression works out the new flags and then writes them, and it is skipped when the open
        // or the read failed.
        const bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                        (flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL),
                         ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0) close(fd);
        return ok;
    };
    if (!readOnly(true)) TALVIX_SKIP_WITHOUT_CAPABILITY("a file system that can make a file immutable (chattr +i) for root");
    testing::internal::CaptureStderr();
    const bool done = Download();
    const std::string log = testing::internal::GetCapturedStderr();
    OrgUserDatabase::GetInstance()->Close();
    // Made writable again before the results are checked: a failing ASSERT would otherwise leave
    // an immutable file behind that the clean-up could not delete.
    ASSERT_TRUE(readOnly(false));
    ASSERT_TRUE(done);
    EXPECT_NE(log.find("cannot use the user database"), std::string::npos) << log;
    EXPECT_NE(log.find("read-only"), std::string::npos) << log;

    ASSERT_TRUE(Download());
    EXPECT_EQ(RawDb(m_path).Count("daxuser_simple"), kUsers);
}

TEST_F(OrgDownloadSession, APluginRequestAndItsReplyTravelThroughTheRealServer) {
    ASSERT_TRUE(DaxJabberJob::GetInstance()->RegisterIQProvider(kEchoNamespace, "IQEchoProvider"));
    // Emptied so that the entry awaited below can only come from this request's reply.
    EchoManager::GetInstance()->store.clear();
    wxArrayString items;
    items.Add("1 < 2 & 3");
    // The name and the item contain "<" and "&", which must be escaped on the way out or the
    // stanza would not be well-formed XML for the server.
    EchoManager::GetInstance()->Say("x<y&z", items);
    ASSERT_TRUE(PumpUntil([] { return EchoManager::GetInstance()->store.count("A & B <C>") == 1; }, kSlowWaitMs))
        << s_server->Log();
    // The reply is canned, so the log line is what shows that the request itself reached the
    // server under alice's name.
    EXPECT_NE(s_server->Log().find("talvix-request get jabber:iq:talvixecho from alice@localhost"), std::string::npos);
    DaxJabberJob::GetInstance()->RegisterIQProvider(kEchoNamespace, "IQEchoProvider");
}
