// The online-only switch on a stored organisation of 100,000 users (1,000 of
// them present): time to rebuild the tree with the switch on, against the
// time to load the same stored tree into a fresh organisation tree. The
// switch should take no longer than the load.
// Then the main panel's search box over the same store grown to 400,000
// users (the most one organisation may have): "User 99" typed a key at a
// time, each keystroke's results awaited. Target: no GUI-thread stall over
// 100 ms per keystroke.
//   xvfb-run -a build/bin/bench_orgpanels_online
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "DaxSearchPanel.h"
#include "PanelEventTypes.h"
#include "JabberSimpleEvent.h"
#include "OrgUtil.h"
#include "OrtTreeList.h"
#include "Presence.h"
#include "ViewConfig.h"
#include "org_bench_run.h"
#include "bench_stall_pump.h"
#include "bench_targets.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kUsers = 100000;
constexpr int kUsersPerDepart = 100;
constexpr int kPresentEvery = 100;  // one user in a hundred is online

bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 600000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (!done()) {
        if (Clock::now() > deadline) return false;
        if (loop && loop->Pending()) loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    return true;
}

/// Stores the organisation once: 10 divisions, teams of 100 users. The
/// divisions have no users of their own, so the tree would ask the server
/// for them (there is none): the runs wait for the user count, not IsFilled.
bool PrepareStore() {
    static bool ready = [] {
        DaxJabberJob::GetInstance()->SetMyJid("u50000@localhost/bench");
        wxFileName::Mkdir(DaxJabberJob::GetInstance()->GetUserLocal(), 0700, wxPATH_MKDIR_FULL);
        std::vector<OrgDepartRecord> departs;
        for (int t = 0; t < 10; ++t)
            departs.push_back({wxString::Format("t%d", t), wxString::Format("Division %d", t), "", ""});
        for (int l = 0; l < kUsers / kUsersPerDepart; ++l)
            departs.push_back({wxString::Format("l%d", l), wxString::Format("Team %d", l), wxString::Format("t%d", l % 10), ""});
        std::vector<OrgUserRecord> users(kUsers);
        for (int u = 0; u < kUsers; ++u) {
            users[u].jid = wxString::Format("u%d@localhost", u);
            users[u].name = wxString::Format("Person %d", u);
            users[u].depart = wxString::Format("l%d", u / kUsersPerDepart);
        }
        DaxPeopleStore* store = OrgUtil::PeopleStore();
        return store && store->Save(OrgUtil::StoreKey(wxEmptyString), departs, users);
    }();
    return ready;
}

void MakePresent(int every) {
    for (int u = 0; u < kUsers; u += every) {
        Presence presence;
        presence.SetJid(wxString::Format("u%d@localhost/desk", u));
        presence.SetType(PTYPE_AVAILABLE);
        JabberSimpleEvent event(jabEVT_JABBER_PRESENCE, 0);
        event.SetBean(&presence);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    }
}

/// A fresh organisation tree loading the stored copy until every user is in.
void BM_LoadStoredTree(benchmark::State& state) {
    if (!PrepareStore()) {
        state.SkipWithError("store not prepared");
        return;
    }
    SetShowOnLine(false, 0);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "organisation", wxDefaultPosition, wxSize(260, 600));
    frame->Show();
    for (auto _ : state) {
        auto* tree = new OrtTreeList(frame);
        const auto t0 = Clock::now();
        if (!tree->TryLoadTree() || !PumpUntil([&] { return tree->GetUserCount() == kUsers; })) {
            state.SkipWithError("tree not loaded");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        state.PauseTiming();
        tree->Destroy();
        PumpUntil([] { return false; }, 50);
        state.ResumeTiming();
    }
    frame->Destroy();
}
BENCHMARK(BM_LoadStoredTree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

/// The loaded tree with 1,000 users present: the switch turned on rebuilds it.
void BM_SwitchOnlineOnly(benchmark::State& state) {
    if (!PrepareStore()) {
        state.SkipWithError("store not prepared");
        return;
    }
    SetShowOnLine(false, 0);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "organisation", wxDefaultPosition, wxSize(260, 600));
    frame->Show();
    auto* tree = new OrtTreeList(frame);
    MakePresent(kPresentEvery);
    if (!tree->TryLoadTree() || !PumpUntil([&] { return tree->GetUserCount() == kUsers; })) {
        state.SkipWithError("tree not loaded");
        frame->Destroy();
        return;
    }
    for (auto _ : state) {
        const auto t0 = Clock::now();
        SetShowOnLine(true, 9999);  // rebuilds at once: no stored slices to wait for
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (tree->GetUserCount() != static_cast<size_t>(kUsers / kPresentEvery)) {
            state.SkipWithError("online-only tree has the wrong users");
            break;
        }
        state.PauseTiming();
        SetShowOnLine(false, 0);
        PumpUntil([&] { return tree->GetUserCount() == kUsers; });
        state.ResumeTiming();
    }
    frame->Destroy();
}
BENCHMARK(BM_SwitchOnlineOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

constexpr int kLargeOrgUsers = 400000;

/// The stored organisation grown to 400,000 users: "User 0" to "User 299999" beside the 100,000 "Person" ones.
bool PrepareLargeStore() {
    static bool ready = [] {
        if (!PrepareStore()) return false;
        std::vector<OrgUserRecord> users(kLargeOrgUsers - kUsers);
        for (int u = kUsers; u < kLargeOrgUsers; ++u) {
            OrgUserRecord& user = users[u - kUsers];
            user.jid = wxString::Format("u%d@localhost", u);
            user.name = wxString::Format("User %d", u - kUsers);
            user.depart = wxString::Format("l%d", u % (kUsers / kUsersPerDepart));
        }
        DaxPeopleStore* store = OrgUtil::PeopleStore();
        return store && store->Save(OrgUtil::StoreKey(wxEmptyString), {}, users) && store->Flush() &&
               store->CountUsers(OrgUtil::StoreKey(wxEmptyString)) == kLargeOrgUsers;
    }();
    return ready;
}

/// "User 99" typed into the search box a key at a time, each keystroke's
/// results awaited: the longest GUI-thread stall of any keystroke.
void BM_SearchBox400k(benchmark::State& state) {
    if (!PrepareLargeStore()) {
        state.SkipWithError("store not prepared");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "search", wxDefaultPosition, wxSize(300, 200));
    auto* box = new DaxSearchPanel(frame, wxID_ANY, 1);
    box->SetSize(0, 0, 200, 24);
    frame->Show();
    const std::string typed = "User 99";
    talvix::bench::StallPump pump;
    double results = 0;
    size_t keystrokes = 0;
    for (auto _ : state) {
        box->GetText()->ChangeValue(wxEmptyString);
        for (size_t n = 1; n <= typed.size(); ++n) {
            const auto t0 = Clock::now();
            box->GetText()->SetValue(wxString::FromUTF8(typed.substr(0, n)));
            pump.Note(t0, "keystroke");
            if (!pump.Until([&] { return !box->IsSearching(); }, 120000)) {
                state.SkipWithError("no results");
                break;
            }
            results += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            ++keystrokes;
        }
        // 1,111 names contain "User 99": the first by name is "User 99" itself.
        if (box->GetSuggestions().empty() || box->GetSuggestions().front().jid != "u100099@localhost") {
            state.SkipWithError("wrong suggestions");
            break;
        }
    }
    if (getenv("BENCH_VERBOSE")) fprintf(stderr, "longest stall %.1f ms in %s\n", pump.longestMs, pump.longestIn);
    state.counters["longest_stall_ms"] = pump.longestMs;
    state.counters["results_ms"] = keystrokes ? results / static_cast<double>(keystrokes) : 0;
    frame->Destroy();
}
BENCHMARK(BM_SearchBox400k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("orgpanels-online-only", "BM_SwitchOnlineOnly", "BM_LoadStoredTree", 1.0);
    talvix::bench::TargetBound("orgpanels-search-stall-400k-ms", "BM_SearchBox400k:longest_stall_ms", 100);
    return true;
}();

int main(int argc, char** argv) { return talvix::bench::RunOrgBenchmarks(argc, argv, "talvix-bench-online-home"); }
