// The four distinct-unread searches of sign-in (chats, rooms, broadcasts,
// system messages) over 1,000,000 records with 1,000 unread conversations:
// through the record store's worker until all four answered on the GUI
// thread, and as the same queries in the sqlite3 shell on that file. While
// the store searches, a 5 ms timer on the GUI thread measures its longest
// stall (target: under 50 ms; the store's time at most twice the shell's).
//   xvfb-run -a build/bin/bench_notices
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sqlite3.h>
#include <wx/app.h>
#include <wx/timer.h>

#include "DaxRecordManager.h"
#include "MessageRecord.h"
#include "bench_gui_main.h"
#include "bench_targets.h"

namespace {

constexpr int kRecords = 1000000;
constexpr int kPeers = 20000;
constexpr int kUnreadConversations = 1000;  // spread over the four kinds
const int kKinds[] = {RECORD_CHAT, RECORD_GROUPCHAT, RECORD_BROADCAST, RECORD_NOTICE};

using Clock = std::chrono::steady_clock;

std::string& Folder() {
    static std::string folder;
    return folder;
}

std::string DbFile() { return Folder() + "/Msg.db"; }

/// Makes the store's file once: the store creates its tables, then one
/// transaction inserts every record. The first kUnreadConversations peers
/// have their last records unread.
bool BuildFixture() {
    static int built = -1;
    if (built >= 0) return built == 1;
    built = 0;
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    records->SetRecordPath(wxString::FromUTF8(Folder()));
    if (!records->ReSetRecordConn()) return false;
    sqlite3* db = nullptr;
    if (sqlite3_open(DbFile().c_str(), &db) != SQLITE_OK) return false;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO records(peer, sender, sender_name, time, body, extension, outgoing, unread, kind)"
                       " VALUES(?1, ?1, ?1, '2026-12-14 09:00:00', ?2, '', 0, ?3, ?4)",
                       -1, &insert, nullptr);
    for (int i = 0; i < kRecords; ++i) {
        const int peer = i % kPeers;
        const int kind = kKinds[peer % 4];
        const std::string name = "user" + std::to_string(peer) + "@corp.example";
        const std::string body = "line " + std::to_string(i);
        // The last tenth of the file holds the unread lines of the unread conversations.
        const bool unread = peer < kUnreadConversations && i >= kRecords - kRecords / 10;
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, body.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, unread ? 1 : 0);
        sqlite3_bind_int(insert, 4, kind);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    built = ok && records->ReSetRecordConn() ? 1 : 0;
    return built == 1;
}

/// Registers itself with the store so that results come back to it, and
/// measures the gaps between ticks of a short timer.
class StallWatch : public wxEvtHandler {
public:
    StallWatch() {
        DaxRecordManager::GetInstance()->RegistAsyncSessionKey(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            const Clock::time_point now = Clock::now();
            if (m_last != Clock::time_point()) {
                const double gap = std::chrono::duration<double, std::milli>(now - m_last).count();
                if (gap > maxGapMs) maxGapMs = gap;
            }
            m_last = now;
        });
        m_timer.SetOwner(this);
        m_timer.Start(5);
    }
    ~StallWatch() override {
        m_timer.Stop();
        DaxRecordManager::GetInstance()->UnRegistAsyncSessionKey(this);
    }
    double maxGapMs = 0;

private:
    wxTimer m_timer;
    Clock::time_point m_last;
};

void BM_StoreSearchesDistinctUnread(benchmark::State& state) {
    if (!BuildFixture()) {
        state.SkipWithError("the fixture could not be made");
        return;
    }
    double worstStall = 0;
    size_t found = 0;
    for (auto _ : state) {
        StallWatch watch;
        int answered = 0;
        found = 0;
        for (int kind : kKinds)
            DaxRecordManager::GetInstance()->SearchDistinctUnreadAsync(&watch, kind,
                                                                       [&](std::vector<MessageRecord> records) {
                                                                           found += records.size();
                                                                           ++answered;
                                                                       });
        while (answered < 4) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->Yield(true);
        }
        state.PauseTiming();
        if (watch.maxGapMs > worstStall) worstStall = watch.maxGapMs;
        state.ResumeTiming();
    }
    if (found != kUnreadConversations) state.SkipWithError("not every unread conversation was found");
    state.counters["gui_stall_max_ms"] = worstStall;
}
BENCHMARK(BM_StoreSearchesDistinctUnread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Sqlite3ShellSameQueries(benchmark::State& state) {
    if (!BuildFixture()) {
        state.SkipWithError("the fixture could not be made");
        return;
    }
    std::string sql;
    for (int kind : kKinds)
        sql += "SELECT id, peer, sender, sender_name, time, body, extension, outgoing, unread, kind FROM records"
               " WHERE id IN (SELECT max(id) FROM records WHERE kind = " +
               std::to_string(kind) + " AND unread <> 0 GROUP BY peer) ORDER BY id;";
    const std::string command = "sqlite3 -readonly '" + DbFile() + "' \"" + sql + "\" > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 failed");
}
BENCHMARK(BM_Sqlite3ShellSameQueries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("notices-unread-searches", "BM_StoreSearchesDistinctUnread", "BM_Sqlite3ShellSameQueries", 2.0);
    talvix::bench::TargetBound("notices-gui-stall-ms", "BM_StoreSearchesDistinctUnread:gui_stall_max_ms", 50);
    return true;
}();

int main(int argc, char** argv) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "talvix-bench-notices";
    std::filesystem::create_directories(folder);
    Folder() = folder.string();
    const int rc = talvix::bench::RunGuiBenchmarks(argc, argv, [] { DaxRecordManager::Release(); });
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return rc;
}
