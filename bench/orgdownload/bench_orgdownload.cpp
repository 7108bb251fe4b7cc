// The organisation download at 100,000 users: the writing phase (Start to
// finished, decoding and splitting included) against raw SQLite inserting
// the same rows with prepared statements in one transaction, same schema
// and pragmas; an update run over the stored rows; and request to finished
// against the real prosody, in one run. Target: the writing phase within 3x
// of raw SQLite.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "OrgCacheEvents.h"
#include "OrgDownload.h"
#include "OrgDownloadText.h"
#include "OrgUserDatabase.h"  // wxSQLite3 comes before <sqlite3.h>, whose names it reuses
#include "event_pump.h"
#include "imcore_fixture.h"
#include "prosody_server.h"
#include "xmpp_signin.h"

#include <sqlite3.h>
#include "bench_targets.h"

namespace {

// Generates an organisation of numbered users and times storing it: into an empty database, again
// over the stored rows, through plain SQLite statements, and as a full download from a server.
// Record() text is packed into Base64 chunks that WriteAll() hands to OrgDownload, while the raw
// benchmark splits the same records before its clock starts. All of them use the one User.db in
// the user's folder, which RemoveUserDb() closes and deletes between runs. That path comes from
// DaxJabberJob, so main sets the home folder and the JID before running anything.
constexpr int kUsers = 100000;
constexpr int kChunkRecords = 500;

// Fields are positional: BM_RawSqliteInsert picks them by index, so a change of order here must be
// made there too. User 250, for example, gets age 20 + 250 % 40 = 30, 0 in field 8 and department
// d2.
std::string Record(int i) {
    const std::string n = std::to_string(i);
    const std::string fields[orgcache::kRecordFields] = {
        "u" + n + "@localhost/pc", "", "Person " + n, "", std::to_string(20 + i % 40), "Staff", "u" + n + "@localhost",
        "20260101", std::to_string(i % 2), "+1 555 " + n, n, n, "d" + std::to_string(i / 100), "", "66", n, "0",
        "person" + n};
    std::string record;
    for (int f = 0; f < orgcache::kRecordFields; ++f) record += (f ? "%%" : "") + fields[f];
    return record + "||";
}

// Turns each three bytes into four characters and pads a shorter tail with '='. The single byte
// 'M' (0x4D) gives indexes 19 and 16, so "TQ==". The casts to unsigned char keep bytes above 0x7F
// from being sign-extended into the neighbouring bits.
std::string Base64(const std::string& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size() because size() - 2 would wrap round for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += abc[(v >> s) & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest) {
        unsigned v = (unsigned char)bytes[i] << 16;
        if (rest == 2) v |= (unsigned char)bytes[i + 1] << 8;
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += rest == 2 ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

/// The chunks of the generated organisation, by number, as the server sends them.
const std::vector<std::pair<int, wxString>>& Chunks() {
    static const std::vector<std::pair<int, wxString>> chunks = [] {
        std::vector<std::pair<int, wxString>> out;
        // Each chunk is keyed by the number of its first record: 1, 501 and so on to 99501, 200
        // chunks in all. The second bound in the inner loop would shorten the last chunk if the
        // users did not divide evenly.
        for (int first = 1; first <= kUsers; first += kChunkRecords) {
            std::string text;
            for (int i = first; i < first + kChunkRecords && i <= kUsers; ++i) text += Record(i);
            out.emplace_back(first, wxString(Base64(text)));
        }
        return out;
    }();
    return chunks;
}

wxString UserDb() { return wxFileName(DaxJabberJob::GetInstance()->GetUserLocal(), "User.db").GetFullPath(); }

// Both holders of the database are closed before the files go. SQLite's -wal and -shm companions
// are deleted too, since a log left behind does not belong to the next database of that name.
void RemoveUserDb() {
    OrgUserDatabase::GetInstance()->Close();
    DaxPeopleStore::Close();
    for (const char* suffix : {"", "-wal", "-shm"})
        if (wxFileExists(UserDb() + suffix)) wxRemoveFile(UserDb() + suffix);
}

/// Stores every chunk and runs the download to its end.
bool WriteAll() {
    OrgDownload* d = OrgDownload::GetInstance();
    d->SetMax(kUsers);
    for (const auto& c : Chunks()) d->StoreChunk(c.first, c.second);
    d->Start();
    // Events are pumped while waiting, for at most ten minutes. True means that the run has ended,
    // not that the rows were checked.
    return talvix::test::PumpUntil([d] { return !d->IsRunning(); }, 600000);
}

void BM_OrgDownloadWrite(benchmark::State& state) {
    // Builds the cached chunks now, so that generating and encoding them does not fall into the
    // first timed iteration.
    Chunks();
    for (auto _ : state) {
        state.PauseTiming();
        RemoveUserDb();
        state.ResumeTiming();
        if (!WriteAll()) state.SkipWithError("the download did not end");
    }
    state.counters["users"] = kUsers;
}
BENCHMARK(BM_OrgDownloadWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OrgDownloadUpdate(benchmark::State& state) {
    // The first, untimed pass fills the database; the timed ones then meet rows that already
    // exist.
    RemoveUserDb();
    WriteAll();
    for (auto _ : state)
        if (!WriteAll()) state.SkipWithError("the download did not end");
}
BENCHMARK(BM_OrgDownloadUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// The floor: the same rows through raw SQLite, prepared once, one transaction.
void BM_RawSqliteInsert(benchmark::State& state) {
    std::vector<orgcache::RecordFields> rows;
    // Each BeforeLast drops one '|' of the closing "||", so that the last field comes out as
    // "person7" and not "person7||".
    for (int i = 1; i <= kUsers; ++i) rows.push_back(orgcache::SplitFields(wxString(Record(i)).BeforeLast('|').BeforeLast('|')));
    for (auto _ : state) {
        state.PauseTiming();
        RemoveUserDb();
        // The file is prepared off the clock, and the statements below need its tables to exist.
        // Opening the connection, preparing the statements and committing are timed.
        DaxPeopleStore::PrepareFile(UserDb());
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open(UserDb().utf8_str().data(), &db);
        DaxPeopleStore::PrepareConnection(db);
        sqlite3_stmt* simple = nullptr;
        sqlite3_stmt* rich = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO daxuser_simple(userjid, username, abcname, sex, departid, nick, priority,"
                           " updateTime, selfpriority, fulljid, label, voipphone, phone, mobile, email, usertype)"
                           " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                           -1, &simple, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO daxuser_rich(userjid, age) VALUES(?,?);", -1, &rich, nullptr);
        // Without an explicit transaction SQLite would commit after every INSERT, and the commits
        // would dominate the time.
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        for (const orgcache::RecordFields& f : rows) {
            // The key is the JID without its resource: "u7@localhost/pc" becomes "u7@localhost".
            // The full form goes into fulljid.
            const std::string key = f[0].BeforeFirst('/').ToStdString();
            // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the UTF-8
            // buffer is gone when the lambda returns.
            auto text = [](sqlite3_stmt* st, int i, const wxString& v) {
                const wxScopedCharBuffer u = v.utf8_str();
                sqlite3_bind_text(st, i, u.data(), static_cast<int>(u.length()), SQLITE_TRANSIENT);
            };
            sqlite3_bind_text(simple, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            // col runs through the placeholders in the order of the column list: 2 and 3 take
            // fields 2 and 17, 4 takes the number from field 8, and 5 to 16 take the twelve fields
            // listed below, from departid to usertype.
            int col = 2;
            for (int i : {2, 17}) text(simple, col++, f[i]);
            sqlite3_bind_int(simple, col++, orgcache::DecimalValue(f[8]));
            for (int i : {12, 2, 15, 7, 16, 0, 5, 11, 10, 9, 6, 14}) text(simple, col++, f[i]);
            sqlite3_step(simple);
            // A statement that has been stepped must be reset before its parameters can be bound
            // again for the next row.
            sqlite3_reset(simple);
            sqlite3_bind_text(rich, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            text(rich, 2, f[4]);
            sqlite3_step(rich);
            sqlite3_reset(rich);
        }
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_finalize(simple);
        sqlite3_finalize(rich);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_RawSqliteInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- request to finished against the real prosody ---------------------------------

std::string Fixture() {
    // The JSON is joined by hand without escaping, which works because the generated values hold
    // no quotes or backslashes. Departments use the same i / 100 rule as Record().
    std::string out = R"({"users": {)";
    for (int i = 1; i <= kUsers; ++i) {
        const std::string n = std::to_string(i);
        out += (i > 1 ? "," : "") + std::string("\"u") + n + "@localhost\":{\"name\":\"Person " + n +
               "\",\"depart\":\"d" + std::to_string(i / 100) + "\",\"mobile\":\"+1 555 " + n + "\",\"voip\":\"" + n +
               "\",\"type\":\"66\"}";
    }
    return out + "}}";
}

void BM_OrgDownloadFromServer(benchmark::State& state) {
    talvix::test::ProsodyOptions o;
    o.users = {{"alice", "secret"}};
    o.fixtureJson = Fixture();
    // The same chunk size as Chunks(), whose count is used below as the number of events to
    // expect.
    o.downloadChunkRecords = kChunkRecords;
    talvix::test::ProsodyServer server(o);
    if (!server.Start()) {
        state.SkipWithError(("prosody did not start: " + server.Error()).substr(0, 2000).c_str());
        return;
    }
    if (!talvix::test::StartSignIn(server, "alice", "secret") ||
        !talvix::test::PumpUntil([] { return DaxJabberJob::GetInstance()->IsConnected(); }, 10000)) {
        state.SkipWithError("sign-in failed");
        return;
    }
    int events = 0;
    wxEvtHandler counter;
    DaxJabberEventCenter::GetInstance()->Register(&counter, jabEVT_JABBER_OFFLINEORG_COME);
    counter.Bind(jabEVT_JABBER_OFFLINEORG_COME, [&](JabberEvent&) { ++events; });
    const int chunks = static_cast<int>(Chunks().size());
    OrgDownload* d = OrgDownload::GetInstance();
    for (auto _ : state) {
        state.PauseTiming();
        RemoveUserDb();
        // A count left from the previous iteration would satisfy the wait below at once.
        events = 0;
        state.ResumeTiming();
        d->SendDownloadOrg(server.Domain(), "0");
        // Both conditions are needed: the download may not be running yet just after the request,
        // and it may still be writing when the last chunk's event has come.
        if (!talvix::test::PumpUntil([&] { return events >= chunks && !d->IsRunning(); }, 600000))
            state.SkipWithError("the download did not end");
    }
    // The handler lives on this stack frame, so the event centre must drop it before the function
    // returns.
    DaxJabberEventCenter::GetInstance()->UnRegister(&counter, -1);
    DaxJabberJob::Release();
}
BENCHMARK(BM_OrgDownloadFromServer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("orgdownload-write-100k", "BM_OrgDownloadWrite", "BM_RawSqliteInsert", 3.0);
    return true;
}();

int main(int argc, char** argv) {
    const std::string home = (std::filesystem::temp_directory_path() / "talvix-bench-orgdownload").string();
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    // Set before the first use of DaxJabberJob, so that the user's files go under the temporary
    // folder.
    setenv("TALVIX_HOME", home.c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);
    // wxEntryStart uses an application object that is already set, so this has to come first.
    wxApp::SetInstance(new wxAppConsole);
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    DaxJabberJob::GetInstance()->SetMyJid("alice@localhost/DAXJABBER");
    benchmark::Initialize(&argc, argv);
    talvix::bench::RunBenchmarksWithTargets();
    benchmark::Shutdown();
    // The download is stopped before its database is deleted and before wxWidgets shuts down.
    OrgDownload::GetInstance()->StopAndWait();
    RemoveUserDb();
    DaxJabberJob::Release();
    wxEntryCleanup();
    std::error_code ec;
    // The error_code form does not throw, so a failed clean-up leaves the exit code as it is.
    std::filesystem::remove_all(home, ec);
    return 0;
}
