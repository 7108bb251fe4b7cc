// Rosters of 10,000 and 100,000 contacts, written to the server's storage:
// the time from the sign-in, when the roster is asked for, to both contacts
// tabs listing it (contacts by group, and the groups' tab), against a bare gloox client
// fetching the same roster from the same server in the same run; then 1,000
// roster pushes reaching the listed tabs, with the longest GUI-thread stall
// while they come. Targets: loading within 1.5x of the bare client, and no
// stall over 100 ms during the pushes, at both sizes; at 100,000 contacts no
// GUI stall over 100 ms while the roster is listed, and the resident memory
// the first listing adds (the sign-in with both tabs listing the roster)
// under 1.5 KB per contact.
//   xvfb-run -a build/bin/bench_roster
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <malloc.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

#include "DaxGroupTree.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEventTypes.h"
#include "GroupPanel.h"
#include "OrgTabPanel.h"
#include "RosterContacts.h"
#include "UsualContactPersonTree.h"
#include "bare_xmpp_client.h"
#include "bench_stall_pump.h"
#include "bench_targets.h"
#include "org_bench_run.h"
#include "prosody_server.h"
#include "signed_in_client.h"
#include "xmpp_signin.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPushes = 1000;
constexpr int kGroups = 100;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// The resident size of this process, in bytes.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

/// alice with `contacts` contacts in 100 groups; "pusher" may push stanzas as the server.
talvix::test::ProsodyServer* Server(int contacts) {
    static std::map<int, std::unique_ptr<talvix::test::ProsodyServer>> servers;
    auto& s = servers[contacts];
    if (!s) {
        talvix::test::ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"pusher", "secret"}};
        o.pushers = {"pusher@localhost"};
        auto& roster = o.rosters["alice"];
        roster.reserve(contacts);
        for (int i = 0; i < contacts; ++i)
            roster.push_back({"c" + std::to_string(i) + "@localhost", "Contact " + std::to_string(i),
                              "Group " + std::to_string(i % kGroups), "none"});
        s = std::make_unique<talvix::test::ProsodyServer>(o);
        if (!s->Start()) s.reset();
    }
    return s.get();
}

using talvix::bench::StallPump;

/// Notes each sign-in's time (the roster is asked for then).
class LoginWatch : public wxEvtHandler {
public:
    LoginWatch() {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_LOGIN_SUCCESS, "bench", "login");
        Bind(jabEVT_JABBER_LOGIN_SUCCESS, [this](JabberEvent& e) {
            e.Skip();
            at = Clock::now();
            ++count;
        });
    }
    ~LoginWatch() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    Clock::time_point at{};
    int count = 0;
};

/// range(0): contacts.
void BM_TalvixRoster(benchmark::State& state) {
    const int contacts = static_cast<int>(state.range(0));
    talvix::test::ProsodyServer* server = Server(contacts);
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    talvix::test::ForgetOrganisation();
    RosterContacts* roster = RosterContacts::GetInstance();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(260, 600));
    auto* tabs = new OrgTabPanel(frame, wxID_ANY);
    frame->Show();
    tabs->SetSize(260, 600);
    wxTheApp->ProcessIdle();
    const double residentBefore = ResidentBytes();
    const size_t heapBefore = mallinfo2().uordblks;
    StallPump first;
    if (!talvix::test::StartSignIn(*server, "alice", "secret") ||
        !first.Until([&] { return roster->IsLoaded(); }, 120000)) {
        state.SkipWithError("the first roster did not come");
        frame->Destroy();
        return;
    }
    if (getenv("BENCH_VERBOSE"))
        fprintf(stderr, "roster in: heap in use %+.0f bytes per contact\n",
                (static_cast<double>(mallinfo2().uordblks) - heapBefore) / contacts);
    tabs->SelectTab(1002);
    tabs->SelectTab(1004);
    auto* contactsTree = dynamic_cast<UsualContactPersonTree*>(tabs->GetTabPanel(1004));
    auto* groupsTree = dynamic_cast<GroupPanel*>(tabs->GetTabPanel(1002))->GetGroupTree();
    contactsTree->SetSize(0, 34, 260, 560);
    const auto listed = [&] { return contactsTree->IsListed() && groupsTree->IsListed(); };
    if (!first.Until(listed, 120000)) {
        state.SkipWithError("the first roster was not listed");
        frame->Destroy();
        return;
    }
    // Once settled: what the listing freed goes back to the system off the GUI thread.
    first.Until([] { return false; }, DaxJabberJob::kReleaseQuietMs + 1000);
    const double residentPerContact = (ResidentBytes() - residentBefore) / contacts;
    if (getenv("BENCH_VERBOSE"))
        fprintf(stderr, "first load: longest stall %.1f ms in %s; heap in use %+.0f bytes per contact\n", first.longestMs,
                first.longestIn, (static_cast<double>(mallinfo2().uordblks) - heapBefore) / contacts);
    talvix::test::BareXmppClient pusher("pusher", server->Domain(), "secret", "bench", "127.0.0.1", server->Port(),
                                        server->CaFile());
    if (!pusher.SignIn(10000)) {
        state.SkipWithError("the pusher did not sign in");
        frame->Destroy();
        return;
    }
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    LoginWatch watch;
    double load = 0, pushes = 0, stall = 0, loadStall = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        // Loading: signed out (the tabs emptied), signed in again, until both
        // tabs list the roster, timed from the sign-in, when the roster is asked for.
        state.PauseTiming();
        job->JabberSessionDisconnect("");
        StallPump out;
        out.Until([&] { return !job->IsConnected() && !roster->IsLoaded(); }, 10000);
        const int logins = watch.count;
        state.ResumeTiming();
        StallPump loading;
        const bool loaded = job->JabberSessionConnect() &&
                            loading.Until([&] { return watch.count > logins && roster->IsLoaded(); }, 120000) &&
                            loading.Until(listed, 120000);
        wxTheApp->ProcessIdle();  // the tabs' layout of the new rows
        load += Ms(Clock::now() - watch.at);
        loadStall = std::max(loadStall, loading.longestMs);
        const std::string lastJid = "c" + std::to_string(contacts - 1) + "@localhost";
        if (!loaded || roster->Contacts().size() != static_cast<size_t>(contacts) ||
            contactsTree->FindContactRows(lastJid).empty() || groupsTree->FindContactRows(lastJid).empty()) {
            state.SkipWithError("the roster did not load");
            break;
        }
        const std::string me = job->GetMyJid().utf8_string();
        // Pushes: as the server sends them when another session changes the roster.
        state.PauseTiming();
        StallPump pushing;
        const auto pushStart = Clock::now();
        const std::string tag = "r" + std::to_string(round) + "p";
        for (int i = 0; i < kPushes; ++i)
            pusher.Send("<iq type='set' to='localhost' id='" + tag + std::to_string(i) +
                        "'><push xmlns='urn:talvix:push'><iq type='set' from='alice@localhost' to='" + me + "' id='" +
                        tag + std::to_string(i) + "'><query xmlns='jabber:iq:roster'><item jid='" + tag +
                        std::to_string(i) + "@localhost' name='Pushed " + std::to_string(i) + "'><group>Group " +
                        std::to_string(i % kGroups) + "</group></item></query></iq></push></iq>");
        const wxString last = wxString::FromUTF8(tag + std::to_string(kPushes - 1) + "@localhost");
        const bool pushed = pushing.Until([&] { return !contactsTree->FindContactRows(last).empty() &&
                                                       !groupsTree->FindContactRows(last).empty(); }, 120000);
        pushes += Ms(Clock::now() - pushStart);
        stall = std::max(stall, pushing.longestMs);
        if (getenv("BENCH_VERBOSE")) fprintf(stderr, "longest stall of the load %.1f ms in %s\n", loading.longestMs, loading.longestIn);
        if (getenv("BENCH_VERBOSE")) fprintf(stderr, "longest stall of the pushes %.1f ms in %s\n", pushing.longestMs, pushing.longestIn);
        state.ResumeTiming();
        if (!pushed) {
            state.SkipWithError("the pushes did not all show");
            break;
        }
    }
    const double n = std::max<double>(1, state.iterations());
    state.counters["load_ms"] = load / n;
    state.counters["load_stall_ms"] = std::max(loadStall, first.longestMs);
    state.counters["resident_per_contact_bytes"] = residentPerContact;
    state.counters["pushes_ms"] = pushes / n;
    state.counters["push_stall_ms"] = stall;
    frame->Destroy();
    DaxJabberJob::Release();
    RosterContacts::Release();
    wxTheApp->ProcessIdle();
}
BENCHMARK(BM_TalvixRoster)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// The same roster fetched by a bare gloox client.
void BM_BareGlooxRosterFetch(benchmark::State& state) {
    const int contacts = static_cast<int>(state.range(0));
    talvix::test::ProsodyServer* server = Server(contacts);
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    talvix::test::BareXmppClient client("alice", server->Domain(), "secret", "bare", "127.0.0.1", server->Port(),
                                        server->CaFile());
    if (!client.SignIn(10000)) {
        state.SkipWithError("sign-in failed");
        return;
    }
    double fetch = 0;
    int round = 0;
    for (auto _ : state) {
        const std::string id = "roster" + std::to_string(++round);
        const auto start = Clock::now();
        client.Send("<iq type='get' id='" + id + "'><query xmlns='jabber:iq:roster'/></iq>");
        const std::string got = client.WaitForIq(
            [&](const std::string& iq) {
                return iq.find("id='" + id + "'") != std::string::npos || iq.find("id=\"" + id + "\"") != std::string::npos;
            },
            120000);
        fetch += Ms(Clock::now() - start);
        if (got.empty()) {
            state.SkipWithError("no roster");
            break;
        }
    }
    state.counters["load_ms"] = fetch / std::max<double>(1, state.iterations());
}
BENCHMARK(BM_BareGlooxRosterFetch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("roster-load-10k", "BM_TalvixRoster/10000:load_ms", "BM_BareGlooxRosterFetch/10000:load_ms", 1.5);
    talvix::bench::TargetRatio("roster-load-100k", "BM_TalvixRoster/100000:load_ms", "BM_BareGlooxRosterFetch/100000:load_ms", 1.5);
    talvix::bench::TargetBound("roster-push-stall-10k-ms", "BM_TalvixRoster/10000:push_stall_ms", 100);
    talvix::bench::TargetBound("roster-push-stall-100k-ms", "BM_TalvixRoster/100000:push_stall_ms", 100);
    talvix::bench::TargetBound("roster-load-stall-100k-ms", "BM_TalvixRoster/100000:load_stall_ms", 100);
    talvix::bench::TargetBound("roster-resident-per-contact-100k-bytes", "BM_TalvixRoster/100000:resident_per_contact_bytes", 1536);
    return true;
}();

int main(int argc, char** argv) { return talvix::bench::RunOrgBenchmarks(argc, argv, "talvix-bench-roster-home"); }
