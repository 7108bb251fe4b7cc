// The organisation download's rules without a server: splitting and
// decoding chunks, the provider's counting and starting, the writing of
// records into User.db, and the database's own edge cases.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "ChatConfig.h"
#include "DaxJabberJob.h"
#include "OfflineOrgProvider.h"
#include "OrgDownloadText.h"
#include "OrgUserDatabase.h"
#include "Packet_Iq.h"
#include "imcore_fixture.h"
#include "orgdownload_fixture.h"

using namespace orgcache;
using talvix::test::OfflineOrgListener;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;
using talvix::test::RawDb;
using talvix::test::WaitForDownloadEnd;

namespace {

// Builds the answers' chunk text for the tests: three bytes become four digits, and a remainder of
// one or two bytes is padded with "=". For example "a" (0x61) gives the digits 24 and 16, so
// "YQ==", and "ab" gives "YWI=".
std::string Base64(const std::string& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // The sum stands on the left because size() is unsigned: size() - 2 would wrap to a huge
    // number for an empty or one-byte string and the loop would read past the end.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter for bytes from 0x80 up, such as GBK names: a signed char would be
        // widened with its sign, and the set high bits would overwrite the neighbouring bytes in
        // the OR.
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += abc[(v >> s) & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        // Two bytes fill 16 bits, so the loop stops at shift 6 after three digits; the fourth
        // place is the "=".
        for (int s = 18; s >= 6; s -= 6) out += abc[(v >> s) & 63];
        out += "=";
    }
    return out;
}

}  // namespace

TEST(OrgDownloadText, RecordsEndWithTwoBars) {
    struct Case {
        wxString text;
        std::vector<wxString> records;
    };
    // The split goes from left to right and a separator is used up once found. "a|||b||" is cut at
    // the first two bars, which leaves "|b||", so the odd bar belongs to the second record. "||||"
    // holds two separators and so two empty records.
    const Case cases[] = {
        {"a||b||c", {"a", "b"}},  // trailing text is no record
        {"abc", {}},
        {"", {}},
        {"a||", {"a"}},
        {"||||", {"", ""}},
        {"a|||b||", {"a", "|b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitRecords(c.text), c.records) << c.text;
}

TEST(OrgDownloadText, FieldsBeyondTheEighteenthAreIgnored) {
    wxString twenty;
    for (int i = 0; i < 20; ++i) twenty << (i ? "%%" : "") << "p" << i;
    const RecordFields f = SplitFields(twenty);
    EXPECT_EQ(f[0], "p0");
    // The last field read must end at its own separator. A splitter that put the remainder into
    // the last slot would give "p17%%p18%%p19" here.
    EXPECT_EQ(f[17], "p17");

    // Two separators side by side enclose an empty field, so "Bob" stays in position 2. The fields
    // the text doesn't reach must read as empty strings, which lets callers index any of the
    // kRecordFields positions without checking how many arrived.
    const RecordFields short_ = SplitFields("bob@x/pc%%%%Bob");
    EXPECT_EQ(short_[0], "bob@x/pc");
    EXPECT_EQ(short_[1], "");
    EXPECT_EQ(short_[2], "Bob");
    for (int i = 3; i < kRecordFields; ++i) EXPECT_TRUE(short_[i].empty()) << i;
    EXPECT_EQ(SplitFields("alone")[0], "alone");
}

TEST(OrgDownloadText, NumbersReadAsTheServerWritesThem) {
    struct Case {
        const char* text;
        bool numeric;
        int value;
    };
    // The two functions answer separate questions, so a text can fail the first and still have a
    // value: "1a" is not numeric but reads 1, and " 1" reads 1 despite its blank. The empty text
    // counts as numeric with value 0. Values outside the int range are held at INT_MAX or INT_MIN
    // instead of wrapping.
    const Case cases[] = {
        {"", true, 0},          {"12", true, 12},     {"+7", true, 7},   {"-3", true, -3},
        {"1a", false, 1},       {"a1", false, 0},     {"+", false, 0},   {" 1", false, 1},
        {"99999999999", true, INT_MAX}, {"-99999999999", true, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumericText(c.text), c.numeric) << c.text;
        EXPECT_EQ(DecimalValue(c.text), c.value) << c.text;
    }
}

TEST(OrgDownloadText, Base64SkipsWhatIsNotInTheAlphabet) {
    struct Case {
        std::string in;
        std::string out;
    };
    // The length 5 given to std::string keeps the zero byte in the input; built from the literal
    // alone, the string would end before it and the case would test nothing.
    const Case cases[] = {
        {"YWJj", "abc"},
        {"Y W*J\nj", "abc"},
        {"YW=Jj", "abc"},  // a stray "=" is skipped like any other outsider
        {"YQ==", "a"},
        {Base64(std::string("ab\0cd", 5)), "ab"},  // up to the first zero byte
        {"", ""},
        {"=", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeBase64(c.in), c.out) << c.in;
}

TEST(OrgDownloadText, OneBadByteCostsOnlyItsOwnRecord) {
    bool lossy = false;
    EXPECT_EQ(ConvertChunk("a%%x||b%%y||", wxConvUTF8, &lossy), "a%%x||b%%y||");
    EXPECT_FALSE(lossy);

    // Three pieces: a valid two-byte character, a record with a byte that UTF-8 does not allow,
    // and an unfinished character after the last separator. The last piece has no closing bars, so
    // two records are expected, and the bad byte turns into U+FFFD without touching the record
    // before it.
    const std::string bad = "Zo\xc3\xab%%1||b\xff%%y||t\xc3";
    const wxString text = ConvertChunk(bad, wxConvUTF8, &lossy);
    EXPECT_TRUE(lossy);
    const std::vector<wxString> records = SplitRecords(text);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], wxString::FromUTF8("Zo\xc3\xab%%1"));
    EXPECT_EQ(records[1], wxString("b") + wxUniChar(0xFFFD) + "%%y");

    wxCSConv gbk("GBK");
    ASSERT_TRUE(gbk.IsOk());
    // Cleared by hand because the conversion before it set the flag; the check below is then about
    // the GBK text alone.
    lossy = false;
    EXPECT_EQ(ConvertChunk("\xd5\xc5%%x||", gbk, &lossy), wxString::FromUTF8("\xe5\xbc\xa0%%x||"));
    EXPECT_FALSE(lossy);
}

// ---- the provider ------------------------------------------------------------------

namespace {

// Builds a server reply. "-" leaves an element out, while an empty string writes it with no
// content, since the provider is tested with both. attrs is appended straight after the namespace
// attribute, so it must bring its own leading space.
wxString DownloadReply(const wxString& info, const wxString& num, const wxString& max, const wxString& batch,
                       const wxString& attrs = wxEmptyString) {
    wxString x = "<iq type='result' id='d1' from='localhost'><x xmlns='jabber:iq:downloadallusers'" + attrs + ">";
    if (!info.IsSameAs("-")) x << "<info>" << info << "</info>";
    if (!num.IsSameAs("-")) x << "<num>" << num << "</num>";
    if (!max.IsSameAs("-")) x << "<max>" << max << "</max>";
    if (!batch.IsSameAs("-")) x << "<batch>" << batch << "</batch>";
    return x + "</x></iq>";
}

// Feeds handmade replies to a provider of its own, while the chunks go into the one OrgDownload of
// the process. Whatever a test leaves stored there is seen by the next test, which is why SetUp
// insists on an empty store.
class OrgProvider : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WaitForDownloadEnd());
        ASSERT_EQ(m_download->GetStoredChunkCount(), 0u);
        // Events still queued from an earlier test are delivered before the new listener exists;
        // otherwise they would be added to this test's count.
        PumpPending();
        m_listener = std::make_unique<OfflineOrgListener>();
    }
    void TearDown() override {
        EXPECT_TRUE(WaitForDownloadEnd());
        m_listener.reset();
    }
    /// Hands one reply to the provider; the download it starts (if any) ends
    /// at once, for no user is signed in and nothing can be written.
    void Feed(const wxString& text) {
        Packet_Iq packet(text);
        // The caller owns the packet ParseIQ returns, so it is held in a unique_ptr even though no
        // test looks at it.
        std::unique_ptr<Packet_Iq> answer(m_provider.ParseIQ(&packet));
        // A failed ASSERT inside this helper leaves the helper alone; the test that called Feed
        // records the failure and carries on.
        ASSERT_TRUE(WaitForDownloadEnd());
    }
    int Events() {
        // Posted events reach the listener through the event loop, so the queue is emptied before
        // the counter is read.
        PumpPending();
        return m_listener->events;
    }
    OfflineOrgProvider m_provider;
    std::unique_ptr<OfflineOrgListener> m_listener;
    OrgDownload* m_download = OrgDownload::GetInstance();
};

}  // namespace

TEST_F(OrgProvider, TheDownloadStartsWhenEveryAnnouncedChunkIsThere) {
    struct Step {
        const char* what;
        wxString reply;
        size_t storedAfter;  // chunks waiting; 0 once a download took them
        int eventsAfter;
    };
    // The steps build on one another. Chunks are stored under the number of their first record (1,
    // 11, 21), so sending 11 twice leaves two stored though it raises another event. The third
    // number makes three of three and the download empties the store. Later, "2x" is not stored
    // but still raises an event, while a total of "3x" stores its chunk and raises none.
    const Step steps[] = {
        {"chunk 1 of 3", DownloadReply("YQ==", "1", "30", "3"), 1, 1},
        {"chunk 2 of 3", DownloadReply("Yg==", "11", "30", "3"), 2, 2},
        {"chunk 2 again counts once", DownloadReply("Yw==", "11", "30", "3"), 2, 3},
        {"chunk 3 starts the download", DownloadReply("ZA==", "21", "30", "3"), 0, 4},
        {"an empty batch does not start at a count of 1", DownloadReply("ZQ==", "1", "", ""), 1, 5},
        {"a chunk number that is not a number", DownloadReply("ZA==", "2x", "30", "3"), 1, 6},
        {"a total that is not a number", DownloadReply("ZA==", "2", "3x", "3"), 2, 6},
    };
    for (const Step& s : steps) {
        Feed(s.reply);
        EXPECT_EQ(m_download->GetStoredChunkCount(), s.storedAfter) << s.what;
        // The wait accepts a count that is too high and the next line then demands the exact one,
        // so a late event is given time and a surplus event is still caught.
        EXPECT_TRUE(PumpUntil([&] { return Events() >= s.eventsAfter; }, kSlowWaitMs)) << s.what;
        EXPECT_EQ(Events(), s.eventsAfter) << s.what;
    }
    // Leave nothing behind for the next test: chunk 1 again, and batch 2 is complete.
    Feed(DownloadReply("ZQ==", "1", "-", "2"));
    EXPECT_EQ(m_download->GetStoredChunkCount(), 0u);
}

TEST_F(OrgProvider, ANewRequestForgetsTheChunksOfAnInterruptedOne) {
    talvix::test::TempAppHome home;
    // No session is needed for a download to have a place to write: the jid is set first, and
    // GetUserLocal is asked for the folder after it.
    DaxJabberJob::GetInstance()->SetMyJid("alice@localhost/DAXJABBER");
    const wxString path = wxFileName(DaxJabberJob::GetInstance()->GetUserLocal(), "User.db").GetFullPath();
    // The stop flag lives in the shared OrgDownload, so one left set by an earlier test could end
    // the writing below.
    m_download->SetIsStop(false);
    // Three chunks of eight came, then the connection went: they never form a download.
    for (const std::string num : {"5", "6", "7"})
        Feed(DownloadReply(Base64("stale" + num + "@x||"), num, "100", "8"));
    // The numbers 5, 6 and 7 differ from the 1, 2 and 3 sent later, so old chunks that survived
    // could not be hidden by new ones taking their places. They would also be counted towards the
    // new batch of three.
    EXPECT_EQ(m_download->GetStoredChunkCount(), 3u);
    // The user asks again (no session here: nothing goes out); the whole answer has three chunks.
    m_download->SendDownloadOrg("localhost", "0");
    EXPECT_EQ(m_download->GetStoredChunkCount(), 0u) << "the interrupted request's chunks are gone";
    for (const std::string num : {"1", "2", "3"}) Feed(DownloadReply(Base64("new" + num + "@x||"), num, "100", "3"));
    EXPECT_EQ(m_download->GetStoredChunkCount(), 0u) << "the third chunk started the download";
    // The provider's own count has to return to zero as well as the store, or the next answer
    // would be measured against a stale number.
    EXPECT_EQ(m_provider.GetChunkCount(), 0);
    {
        RawDb db(path);
        ASSERT_TRUE(db.IsOk()) << path;
        EXPECT_EQ(db.Count("daxuser_simple"), 3);
        // Three rows alone could be a mixture of both requests; this check shows that the three
        // are the new ones.
        EXPECT_EQ(db.One("SELECT COUNT(*) FROM daxuser_simple WHERE userjid LIKE 'stale%';"), "0");
    }
    DaxJabberJob::GetInstance()->SetMyJid(wxString());
}

TEST_F(OrgProvider, AReplyWithoutBatchAndNothingPendingEndsADownloadAtOnce) {
    // Both values are marks: ending at once must copy the maximum to the update value, so 42 has
    // to replace -1. A reply that changed nothing would leave the -1.
    m_download->SetMax(42);
    m_download->SetUpdateVal(-1);
    Feed(DownloadReply("-", "-", "-", "-"));
    EXPECT_EQ(m_download->GetUpdateFlag(), 0);
    EXPECT_EQ(m_download->GetUpdateVal(), 42);
    EXPECT_TRUE(m_download->GetIsFinished());
    EXPECT_FALSE(m_download->GetIsTiming());
    EXPECT_EQ(Events(), 0);
}

TEST_F(OrgProvider, DownloadAllIsReadFromEveryReply) {
    struct Case {
        wxString attrs;
        int value;
    };
    // The order lets each value be told from the one before: 1 falls back to 0 when the attribute
    // is missing, and text that is not a number also reads 0. The 7 comes last because the reply
    // without an x must keep it, and keeping a 0 could not be told from a reset.
    const Case cases[] = {{" downloadall='1'", 1}, {"", 0}, {" downloadall='yes'", 0}, {" downloadall='7'", 7}};
    for (const Case& c : cases) {
        Feed(DownloadReply("-", "-", "-", "9", c.attrs));
        EXPECT_EQ(m_download->GetDownloadAll(), c.value) << c.attrs;
    }
    Feed("<iq type='result' id='d1' from='localhost'/>");  // no x: nothing changes
    EXPECT_EQ(m_download->GetDownloadAll(), 7);
}

// ---- writing records -----------------------------------------------------------------

namespace {

// Lets the download write into a User.db below a temporary home. m_home is a member, so it exists
// before SetUp asks for the folder and is still there when TearDown closes the database.
class OrgWriting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WaitForDownloadEnd());
        DaxJabberJob::GetInstance()->SetMyJid("alice@localhost/DAXJABBER");
        m_folder = DaxJabberJob::GetInstance()->GetUserLocal();
        m_path = wxFileName(m_folder, "User.db").GetFullPath();
        m_download->SetUserFolder(m_folder);  // as Start does for a download
    }
    void TearDown() override {
        OrgUserDatabase::GetInstance()->Close();
        DaxJabberJob::GetInstance()->SetMyJid(wxString());
    }
    talvix::test::TempAppHome m_home;
    wxString m_folder;
    wxString m_path;
    OrgDownload* m_download = OrgDownload::GetInstance();
};

}  // namespace

TEST_F(OrgWriting, TheCounterAndMaxDecideWhichRecordsAreWritten) {
    struct Case {
        const char* what;
        wxString chunk;
        int start;
        int max;
        int rows;
        int updateVal;
    };
    // The start is the number of the chunk's first record, and a record is written while its
    // number is not above max. Starting at 8 with max 10, records 8, 9 and 10 are written and the
    // counter stops at 11, which drops "d@x" and "e@x". The update value is that counter, one past
    // the last record written.
    const Case cases[] = {
        {"trailing text is no record", "a@x||b@x||c@x", 1, 100, 2, 3},
        {"max cuts the chunk", "a@x||b@x||c@x||d@x||e@x||", 8, 10, 3, 11},
        {"a chunk past max writes nothing", "a@x||", 12, 10, 0, -7},
    };
    for (const Case& c : cases) {
        if (wxFileExists(m_path)) ASSERT_TRUE(wxRemoveFile(m_path));
        // Lets go of any connection to the file just deleted, so the next write opens a new file
        // and rows of the previous case are not counted.
        OrgUserDatabase::GetInstance()->Close();
        m_download->SetMax(c.max);
        // A value no counter reaches, so the third case can show that a chunk beyond max leaves
        // the update value alone.
        m_download->SetUpdateVal(-7);
        m_download->SetIsStop(false);
        m_download->SplitUsersInfo(c.chunk, c.start);
        OrgUserDatabase::GetInstance()->Close();
        RawDb db(m_path);
        ASSERT_TRUE(db.IsOk()) << c.what;
        EXPECT_EQ(db.Count("daxuser_simple"), c.rows) << c.what;
        EXPECT_EQ(db.Count("daxuser_rich"), c.rows) << c.what;
        EXPECT_EQ(m_download->GetUpdateVal(), c.updateVal) << c.what;
        EXPECT_TRUE(m_download->GetIsFinished()) << c.what;
    }
}

TEST_F(OrgWriting, ARecordFillsItsColumnsAndAnUpdateKeepsWhatIsMissing) {
    m_download->SetMax(100);
    m_download->SetIsStop(false);
    wxString twenty;
    // Names each field by its position, so a value found in a column tells which field filled it.
    // The text has 20 fields, and p18 and p19 must not turn up anywhere.
    for (int i = 0; i < 20; ++i) twenty << (i ? "%%" : "") << (i == 0 ? wxString("full@x/pc") : wxString::Format("p%d", i));
    m_download->SplitUsersInfo("bob@x/pc%%%%Bob||" + twenty + "||", 1);
    OrgUserDatabase::GetInstance()->Close();
    {
        RawDb db(m_path);
        struct Col {
            const char* jid;
            const char* sql;
            const char* value;
        };
        // Bob's record stops after the third field, so his rows show the defaults: the department
        // is NULL, the phone is empty text and the type is 0. In both records the key is the jid
        // without its resource, and the full form is kept in fulljid.
        const Col cols[] = {
            {"bob@x", "SELECT username FROM daxuser_simple WHERE userjid = ?", "Bob"},
            {"bob@x", "SELECT nick FROM daxuser_simple WHERE userjid = ?", "Bob"},
            {"bob@x", "SELECT fulljid FROM daxuser_simple WHERE userjid = ?", "bob@x/pc"},
            {"bob@x", "SELECT departid FROM daxuser_simple WHERE userjid = ?", "<null>"},
            {"bob@x", "SELECT usertype FROM daxuser_simple WHERE userjid = ?", "0"},
            {"bob@x", "SELECT voipphone FROM daxuser_simple WHERE userjid = ?", ""},
            {"bob@x", "SELECT sex FROM daxuser_simple WHERE userjid = ?", "0"},
            {"bob@x", "SELECT age FROM daxuser_rich WHERE userjid = ?", "0"},
            {"full@x", "SELECT abcname FROM daxuser_simple WHERE userjid = ?", "p17"},
            {"full@x", "SELECT departid FROM daxuser_simple WHERE userjid = ?", "p12"},
            {"full@x", "SELECT usertype FROM daxuser_simple WHERE userjid = ?", "p14"},
            {"full@x", "SELECT email FROM daxuser_simple WHERE userjid = ?", "p6"},
            {"full@x", "SELECT label FROM daxuser_simple WHERE userjid = ?", "p5"},
            {"full@x", "SELECT age FROM daxuser_rich WHERE userjid = ?", "p4"},
        };
        for (const Col& c : cols) EXPECT_EQ(db.One(c.sql, c.jid), c.value) << c.jid << ": " << c.sql;
    }
    // Again, with the department, type and phone missing: they stay; the rest changes.
    m_download->SplitUsersInfo("full@x%%%%New name%%%%%%%%%%%%1||", 1);
    OrgUserDatabase::GetInstance()->Close();
    RawDb db(m_path);
    // Still two rows: "full@x" without a resource meets the key stored from "full@x/pc", so the
    // record updates that row instead of adding one.
    EXPECT_EQ(db.Count("daxuser_simple"), 2);
    EXPECT_EQ(db.One("SELECT username FROM daxuser_simple WHERE userjid = ?", "full@x"), "New name");
    EXPECT_EQ(db.One("SELECT sex FROM daxuser_simple WHERE userjid = ?", "full@x"), "1");
    EXPECT_EQ(db.One("SELECT departid FROM daxuser_simple WHERE userjid = ?", "full@x"), "p12");
    EXPECT_EQ(db.One("SELECT usertype FROM daxuser_simple WHERE userjid = ?", "full@x"), "p14");
    EXPECT_EQ(db.One("SELECT voipphone FROM daxuser_simple WHERE userjid = ?", "full@x"), "p11");
    // The short name is not among the kept columns: the record lacks it too, and the old p17 is
    // replaced by empty text.
    EXPECT_EQ(db.One("SELECT abcname FROM daxuser_simple WHERE userjid = ?", "full@x"), "");
}

TEST_F(OrgWriting, TheDatabaseOpensWhereAndHowItShould) {
    OrgUserDatabase* db = OrgUserDatabase::GetInstance();
    db->Close();
    db->SetFolder(wxString());
    EXPECT_FALSE(db->UserExists("a@x")) << "no folder: nothing opens";
    EXPECT_FALSE(wxFileExists(m_path));

    db->SetFolder(m_folder);
    // The answer is no again, but this time the lookup had a folder and so opened the database,
    // which the file check below relies on.
    EXPECT_FALSE(db->UserExists("a@x"));
    ASSERT_TRUE(wxFileExists(m_path)) << "the first use creates the folder and the file";
    struct stat st {};
    ASSERT_EQ(stat(m_folder.utf8_str().data(), &st), 0);
    // The mask removes the file type bits from st_mode, leaving the permissions to compare:
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(m_path.utf8_str().data(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A quote and a second statement inside a value: bound as a parameter it is plain data, so the
    // row must come back unchanged at the end and the table must still be there.
    const wxString quoted = "x'); DROP TABLE daxuser_simple; --";
    EXPECT_TRUE(db->ExecuteUpdate("INSERT INTO daxuser_simple(userjid, username) VALUES(?, ?);", {"q@x", quoted}));
    EXPECT_FALSE(db->ExecuteUpdate("INSERT INTO daxuser_simple(userjid) VALUES(?);", {"q@x"})) << "a duplicate fails";
    EXPECT_TRUE(db->UserExists("q@x/resource")) << "the connection stays usable after a failure";
    db->Close();
    db->Begin();  // opens again
    // The lookup ignores case in the jid, as the one above ignores the resource; both have to find
    // the row stored as "q@x".
    EXPECT_TRUE(db->UserExists("Q@x"));
    db->Commit();
    wxString name;
    EXPECT_TRUE(db->ExecuteQuery("SELECT username FROM daxuser_simple WHERE userjid = ?;", {"q@x"},
                                 [&](wxSQLite3ResultSet& row) {
                                     name = row.GetAsString(0);
                                     return true;
                                 }));
    EXPECT_EQ(name, quoted);
}

TEST_F(OrgWriting, AStartWhileADownloadRunsLetsTheRunningOneWriteTheNewChunks) {
    std::atomic<bool> reached{false}, go{false};
    // The hook runs on the download's thread and holds it at record 1 until go is set, for at most
    // 20 seconds. The flags are atomic because two threads use them.
    m_download->SetRecordHook([&](int counter) {
        if (counter != 1) return;
        reached = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!go && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    m_download->SetMax(100);
    m_download->StoreChunk(1, Base64("first@x||"));
    m_download->Start();
    ASSERT_TRUE(PumpUntil([&] { return reached.load(); }, kSlowWaitMs));
    // Stored while the first record is held, so the running thread cannot have seen this chunk
    // when it began. It must look at the store again before it ends, or "second@x" would stay
    // behind.
    m_download->StoreChunk(11, Base64("second@x||"));
    m_download->Start();  // the first thread is still writing
    EXPECT_TRUE(m_download->IsRunning());
    go = true;
    ASSERT_TRUE(WaitForDownloadEnd());
    // The hook refers to local variables of this test, so it is removed before they go, and after
    // the thread that calls it has ended.
    m_download->SetRecordHook(nullptr);
    EXPECT_EQ(m_download->GetStoredChunkCount(), 0u);
    RawDb db(m_path);
    EXPECT_EQ(db.Count("daxuser_simple"), 2);
    // The second chunk starts at 11 and has one record, so the counter ends at 12, although just
    // two records were written.
    EXPECT_EQ(m_download->GetUpdateVal(), 12);
}

TEST_F(OrgWriting, RecordsAreReadInTheConfiguredCharset) {
    const std::string zhangSanGbk = "\xd5\xc5\xc8\xfd";        // 张三 in GBK
    const std::string zhangSanUtf8 = "\xe5\xbc\xa0\xe4\xb8\x89";  // 张三 in UTF-8
    struct Case {
        const char* what;
        const char* charset;  // [orgdownload] Charset; empty: not set
        std::string name;     // the bytes the server wrote
    };
    const Case cases[] = {
        {"UTF-8 when the setting is blank", "", zhangSanUtf8},
        {"GBK for older servers", "GBK", zhangSanGbk},
        {"the name in any case", "gbk", zhangSanGbk},
        {"an unknown charset reads UTF-8", "x-no-such-charset", zhangSanUtf8},
    };
    m_download->SetMax(100);
    int n = 0;
    for (const Case& c : cases) {
        SetConfig_("orgdownload", "Charset", c.charset);
        m_download->SetIsStop(false);
        // A new jid for each case, so the row read below cannot be one that an earlier charset
        // wrote.
        const std::string jid = "p" + std::to_string(++n) + "@x";
        m_download->StoreChunk(1, Base64(jid + "%%%%" + c.name + "||"));
        m_download->Start();  // the setting is read here, on the GUI thread
        ASSERT_TRUE(WaitForDownloadEnd()) << c.what;
        RawDb db(m_path);
        // The expected bytes are UTF-8 in each case, whatever the server sent: the charset matters
        // when a chunk is read, and the database holds one encoding.
        EXPECT_EQ(db.One("SELECT username FROM daxuser_simple WHERE userjid = ?", jid), zhangSanUtf8) << c.what;
    }
    SetConfig_("orgdownload", "Charset", "");
}
