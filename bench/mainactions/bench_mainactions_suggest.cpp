// Suggestions per keystroke: a search box over a stored organisation of
// 100,000 users (and 1,000 of a branch server) gets "person 4711" typed one
// character at a time; each change looks the people up (off the GUI thread)
// and fills the shown suggestions once they come. The same two queries on a bare SQLite connection to the same
// file are the yardstick: the box should take at most twice as long.
//   xvfb-run -a build/bin/bench_mainactions_suggest
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "DaxSearchPanel.h"
#include "OrgUtil.h"
#include "org_bench_run.h"
#include "bench_targets.h"

namespace {

constexpr int kUsers = 100000;
constexpr int kBranchUsers = 1000;
const char* const kTyped = "person 4711";

bool PrepareStore() {
    static bool ready = [] {
        DaxJabberJob::GetInstance()->SetMyJid("u1@localhost/bench");
        wxFileName::Mkdir(DaxJabberJob::GetInstance()->GetUserLocal(), 0700, wxPATH_MKDIR_FULL);
        std::vector<OrgUserRecord> users(kUsers);
        for (int u = 0; u < kUsers; ++u) {
            users[u].jid = wxString::Format("u%d@localhost", u);
            users[u].name = wxString::Format("Person %d", u);
            users[u].depart = wxString::Format("d%d", u / 100);
        }
        std::vector<OrgUserRecord> branch(kBranchUsers);
        for (int u = 0; u < kBranchUsers; ++u) {
            branch[u].jid = wxString::Format("b%d@branch.example.org", u);
            branch[u].name = wxString::Format("Person %d of the branch", u);
        }
        DaxPeopleStore* store = OrgUtil::PeopleStore();
        return store && store->Save(OrgUtil::StoreKey(wxEmptyString), {}, users) &&
               store->Save("branch.example.org", {}, branch);
    }();
    return ready;
}

/// The box in a shown window; every change of the field is one keystroke.
void BM_SearchBoxKeystrokes(benchmark::State& state) {
    if (!PrepareStore()) {
        state.SkipWithError("store not prepared");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "search", wxDefaultPosition, wxSize(300, 200));
    auto* box = new DaxSearchPanel(frame, wxID_ANY, 1);
    box->SetSize(0, 0, 200, 24);
    frame->Show();
    const std::string typed = kTyped;
    size_t offered = 0;
    for (auto _ : state) {
        box->GetText()->ChangeValue(wxEmptyString);
        for (size_t n = 1; n <= typed.size(); ++n) {
            box->GetText()->SetValue(wxString::FromUTF8(typed.substr(0, n)));
            // The people are looked up off the GUI thread: the keystroke ends with its results.
            while (box->IsSearching()) {
                std::this_thread::yield();
                wxTheApp->ProcessPendingEvents();
            }
            offered += box->GetSuggestions().size();
        }
    }
    if (offered == 0) state.SkipWithError("no suggestions");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(typed.size()));
    frame->Destroy();
}
BENCHMARK(BM_SearchBoxKeystrokes)->Unit(benchmark::kMillisecond)->MinTime(3.0);

/// The same queries per keystroke on a bare connection: prepared, bound, read.
void BM_RawSqliteKeystrokes(benchmark::State& state) {
    if (!PrepareStore()) {
        state.SkipWithError("store not prepared");
        return;
    }
    const std::string path = (OrgUtil::PeopleStore()->GetPath()).utf8_string();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the store");
        sqlite3_close(db);
        return;
    }
    const char* own =
        "SELECT jid, name, title, depart, mobile, email, ord FROM ("
        " SELECT jid, name, title, depart, mobile, email, ord FROM users WHERE server = ?1"
        " UNION ALL"
        " SELECT lower(userjid), username, label, departid, mobile, email, priority FROM daxuser_simple s"
        " WHERE ?2 AND NOT EXISTS(SELECT 1 FROM users u WHERE u.server = ?1 AND u.jid = lower(s.userjid)))"
        " WHERE substr(jid, 1, instr(jid || '@', '@') - 1) LIKE ?3 ESCAPE '\\' OR name LIKE ?3 ESCAPE '\\'"
        " ORDER BY name COLLATE NOCASE, jid LIMIT ?4 OFFSET ?5;";
    const char* branch =
        "SELECT jid, name, title, depart, mobile, email, ord FROM users WHERE server <> ?1"
        " AND (substr(jid, 1, instr(jid || '@', '@') - 1) LIKE ?2 ESCAPE '\\' OR name LIKE ?2 ESCAPE '\\')"
        " ORDER BY name COLLATE NOCASE, jid LIMIT ?3;";
    // Prepares `sql`, lets `bind` set its parameters and reads every column of every row.
    const auto run = [db](const char* sql, const std::function<void(sqlite3_stmt*)>& bind,
                          std::vector<std::string>& out) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) != SQLITE_OK) return false;
        bind(q);
        while (sqlite3_step(q) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(q); ++c) {
                const auto* text = sqlite3_column_text(q, c);
                out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
        sqlite3_finalize(q);
        return true;
    };
    const std::string server = "localhost";
    const std::string typed = kTyped;
    size_t offered = 0;
    for (auto _ : state) {
        for (size_t n = 1; n <= typed.size(); ++n) {
            const std::string like = "%" + typed.substr(0, n) + "%";  // no wildcard in the typed text
            std::vector<std::string> rows;
            const bool ok = run(own,
                                [&](sqlite3_stmt* q) {
                                    sqlite3_bind_text(q, 1, server.c_str(), -1, SQLITE_TRANSIENT);
                                    sqlite3_bind_int(q, 2, 1);
                                    sqlite3_bind_text(q, 3, like.c_str(), -1, SQLITE_TRANSIENT);
                                    sqlite3_bind_int(q, 4, kOwnSuggestions);
                                    sqlite3_bind_int(q, 5, 0);
                                },
                                rows) &&
                            run(branch,
                                [&](sqlite3_stmt* q) {
                                    sqlite3_bind_text(q, 1, server.c_str(), -1, SQLITE_TRANSIENT);
                                    sqlite3_bind_text(q, 2, like.c_str(), -1, SQLITE_TRANSIENT);
                                    sqlite3_bind_int(q, 3, kBranchSuggestions);
                                },
                                rows);
            if (!ok) state.SkipWithError("query failed");
            offered += rows.size();
        }
    }
    if (offered == 0) state.SkipWithError("no rows");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(typed.size()));
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteKeystrokes)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("suggest-keystrokes", "BM_SearchBoxKeystrokes", "BM_RawSqliteKeystrokes", 2.0);
    return true;
}();

int main(int argc, char** argv) { return talvix::bench::RunOrgBenchmarks(argc, argv, "talvix-bench-suggest-home"); }
