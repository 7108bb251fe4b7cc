// Signing in to organisations of 10,000 and 100,000 users on loopback, in
// teams of 100 and all 100,000 in one department (asked for in pages of
// 2,000 users; the bare client asks for it whole, one reply of about 13 MB):
// time from sign-in to a usable tree (top levels and the own department
// shown) and to a full tree, the longest GUI-thread stall, memory (growth and
// peak), and the same data
// fetched by a bare gloox client from the same server, in one run; then a
// burst of 5,000 presence changes reaching the filled tree, without and with
// the client's top frame registered for presences; and the presence of a
// 1,000-member department shown after expanding it in a 100,000-user tree.
// Targets: the full tree within 1.5x of the bare client at both sizes and
// in both shapes; at 100,000 users with nothing stored a usable tree under
// 250 ms and no GUI stall over 100 ms (both shapes), and the one department's
// heap in use no more than the teams'; the burst with the top frame within
// 1.2x of without.
//   xvfb-run -a build/bin/bench_orgpanels
#include <benchmark/benchmark.h>

#include "org_bench_run.h"
#include <malloc.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "DAXCFrameSniffing.h"
#include "DAXCSniffingManager.h"
#include "DaxMainFrame.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "JabberEventTypes.h"
#include "OrgEventTypes.h"
#include "OrgPanel.h"
#include "OrgTabPanel.h"
#include "OrgUtil.h"
#include "OrtTreeList.h"
#include "PanelEventTypes.h"
#include "Presence.h"
#include "bare_xmpp_client.h"
#include "presence_crowd.h"
#include "prosody_server.h"
#include "signed_in_client.h"
#include "xmpp_signin.h"
#include "bench_stall_pump.h"
#include "bench_targets.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kUsersPerDepart = 100;
constexpr int kTopDeparts = 10;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// 10 top departments, leaves of 100 users under them; the signing-in user
/// `own` sits in the middle leaf. With `bigTeam`, the first `bigTeam` users
/// are in one team "big" under the first division instead (their leaves
/// stay, empty, unless the team holds everybody: then it is the one
/// department).
std::string Fixture(int users, int bigTeam = 0, const std::string& own = "alice") {
    const int leaves = bigTeam >= users ? 0 : users / kUsersPerDepart;
    std::ostringstream out;
    out << "{\"servers\": [{\"name\": \"Main\", \"key\": \"localhost\", \"kind\": \"local\"}], \"departments\": [";
    for (int t = 0; t < kTopDeparts; ++t) out << (t ? "," : "") << "{\"id\":\"t" << t << "\",\"name\":\"Division " << t << "\",\"parent\":\"\"}";
    for (int l = 0; l < leaves; ++l)
        out << ",{\"id\":\"l" << l << "\",\"name\":\"Team " << l << "\",\"parent\":\"t" << l % kTopDeparts << "\"}";
    if (bigTeam > 0) out << ",{\"id\":\"big\",\"name\":\"Big team\",\"parent\":\"t0\"}";
    out << "], \"users\": {";
    for (int u = 0; u < users; ++u)
        out << (u ? "," : "") << "\"" << (u == users / 2 ? own : "u" + std::to_string(u))
            << "@localhost\":{\"name\":\"Person " << u << "\",\"title\":\"Staff\",\"depart\":\""
            << (u < bigTeam ? std::string("big") : "l" + std::to_string(u / kUsersPerDepart)) << "\",\"mobile\":\"+1 555 " << u << "\"}";
    out << "}}";
    return out.str();
}

/// With `oneDepartment`, every user is in team "big" (Fixture's `bigTeam`).
talvix::test::ProsodyServer* Server(int users, bool oneDepartment = false) {
    static std::map<std::pair<int, bool>, std::unique_ptr<talvix::test::ProsodyServer>> servers;
    auto& s = servers[{users, oneDepartment}];
    if (!s) {
        talvix::test::ProsodyOptions o;
        o.users = {{"alice", "secret"}};
        o.fixtureJson = Fixture(users, oneDepartment ? users : 0);
        s = std::make_unique<talvix::test::ProsodyServer>(o);
        if (!s->Start()) s.reset();
    }
    return s.get();
}

using talvix::bench::StallPump;

std::map<std::string, long> ThreadTicks() {
    std::map<std::string, long> out;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream st(e.path() / "stat");
        std::string line;
        std::getline(st, line);
        const auto close = line.rfind(')');
        std::istringstream rest(line.substr(close + 2));
        std::string f;
        long ut = 0, stt = 0;
        for (int i = 0; i < 11; ++i) rest >> f;
        rest >> ut >> stt;
        out[e.path().filename().string()] = ut + stt;
    }
    return out;
}

/// The peak resident size since ResetPeak, in kB.
long PeakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

long RssKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, rss = 0;
    statm >> size >> rss;
    return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

class SignInWatch : public wxEvtHandler {
public:
    SignInWatch() {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_LOGIN_SUCCESS, "bench", "login");
        DaxJabberEventCenter::GetInstance()->Register(this, cltEVT_LOAD_COMPLETE, "bench", "loaded");
        // Registered before the panel: the clock starts as the panel's burst starts.
        Bind(jabEVT_JABBER_LOGIN_SUCCESS, [this](JabberEvent& e) { signedIn = Clock::now(); e.Skip(); });
        Bind(cltEVT_LOAD_COMPLETE, [this](wxCommandEvent&) { ++loaded; });
    }
    ~SignInWatch() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    Clock::time_point signedIn{};
    int loaded = 0;
};

/// Starts the sign-in of `user` (alice unless named); the caller's pump times the rest.
bool Connect(talvix::test::ProsodyServer* server, const char* user = "alice") {
    return talvix::test::StartSignIn(*server, user, "secret");
}

void ClearHome() {
    DaxPeopleStore::Close();
    const char* home = getenv("TALVIX_HOME");
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(home) / "users", ec);
}

/// range(0): users; range(1): 1 when the tree of an earlier sign-in is
/// stored; range(2): 1 when all users are in one department.
void BM_TalvixOrgSignIn(benchmark::State& state) {
    const int users = static_cast<int>(state.range(0));
    const bool stored = state.range(1) != 0;
    const bool oneDepartment = state.range(2) != 0;
    talvix::test::ProsodyServer* server = Server(users, oneDepartment);
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    double usable = 0, full = 0, stall = 0, rss = 0, heap = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearHome();
        talvix::test::ForgetOrganisation();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(260, 600));
        if (stored) {  // an earlier sign-in filled the store
            auto* warm = new OrgTabPanel(frame, wxID_ANY);
            StallPump pump;
            if (!Connect(server) ||
                !pump.Until([&] { auto* t = dynamic_cast<OrgPanel*>(warm->GetTabPanel(1001))->GetOrgTree();
                                  return t->GetUserCount() == static_cast<size_t>(users) && t->IsFilled(); }, 120000)) {
                state.SkipWithError("warm-up sign-in failed");
                break;
            }
            // The earlier sign-in is over: its writes are in the file, not queued.
            if (DaxPeopleStore* store = OrgUtil::PeopleStore()) store->Flush();
            DaxJabberJob::Release();
            warm->Destroy();
        }
        SignInWatch watch;
        auto* tabs = new OrgTabPanel(frame, wxID_ANY);
        frame->Show();
        tabs->SetSize(260, 600);
        tabs->GetTabPanel(1001)->SetSize(0, 34, 260, 560);  // no skin loaded here: the page area by hand
        StallPump settle;  // the frame's first showing is not the tree's doing
        settle.Until([] { return false; }, 300);
        const long rssBefore = RssKb();
        const size_t heapBefore = mallinfo2().uordblks;
        ResetPeak();
        OrtTreeList* tree = dynamic_cast<OrgPanel*>(tabs->GetTabPanel(1001))->GetOrgTree();
        state.ResumeTiming();

        StallPump pump;
        const auto ticksBefore = ThreadTicks();
        const bool ok = Connect(server) &&
                        pump.Until([&] { return watch.loaded > 0; }, 60000) &&
                        pump.Until([&] { return tree->FindUser("alice@localhost").IsOk() &&
                                               tree->IsVisible(tree->FindUser("alice@localhost")); }, 60000);
        const auto usableAt = Clock::now();
        const bool filled = ok && pump.Until([&] { return tree->GetUserCount() == static_cast<size_t>(users) &&
                                                         tree->IsFilled(); }, 300000);
        const auto fullAt = Clock::now();
        if (getenv("BENCH_VERBOSE")) {
            for (const auto& [tid, t] : ThreadTicks()) {
                const long d = t - (ticksBefore.count(tid) ? ticksBefore.at(tid) : 0);
                if (d > 0) fprintf(stderr, "thread %s cpu %ld ms\n", tid.c_str(), d * 10);
            }
        }
        state.PauseTiming();
        if (!ok || !filled) {
            fprintf(stderr, "loaded %d alice %d visible %d users %zu filled %d\n", watch.loaded,
                    tree->FindUser("alice@localhost").IsOk(),
                    tree->FindUser("alice@localhost").IsOk() && tree->IsVisible(tree->FindUser("alice@localhost")),
                    tree->GetUserCount(), tree->IsFilled());
            state.SkipWithError("the tree did not fill");
            break;
        }
        usable += Ms(usableAt - watch.signedIn);
        full += Ms(fullAt - watch.signedIn);
        stall = std::max(stall, pump.longestMs);
        if (getenv("BENCH_VERBOSE")) fprintf(stderr, "longest stall %.1f ms in %s\n", pump.longestMs, pump.longestIn);
        rss += RssKb() - rssBefore;
        peak = std::max(peak, static_cast<double>(PeakKb() - rssBefore));
        heap += static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heapBefore);
        DaxJabberJob::Release();
        frame->Destroy();
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["usable_ms"] = usable / n;
    state.counters["full_ms"] = full / n;
    state.counters["longest_stall_ms"] = stall;
    state.counters["rss_growth_MB"] = rss / n / 1024.0;
    state.counters["heap_in_use_MB"] = heap / n / (1024.0 * 1024.0);
    state.counters["peak_rss_growth_MB"] = peak / 1024.0;
}
BENCHMARK(BM_TalvixOrgSignIn)
    ->Args({10000, 0, 0})->Args({10000, 1, 0})->Args({100000, 0, 0})->Args({100000, 1, 0})
    ->Args({100000, 0, 1})->Args({100000, 1, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// The same requests from a bare gloox client: every department, then each
/// team's users, all at once. range(1): 1 when all users are in one department.
void BM_BareGlooxOrgFetch(benchmark::State& state) {
    const int users = static_cast<int>(state.range(0));
    const bool oneDepartment = state.range(1) != 0;
    talvix::test::ProsodyServer* server = Server(users, oneDepartment);
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    double fetch = 0;
    for (auto _ : state) {
        state.PauseTiming();
        talvix::test::BareXmppClient client("alice", server->Domain(), "secret", "bare", "127.0.0.1", server->Port(),
                                            server->CaFile());
        if (!client.SignIn(10000)) {
            state.SkipWithError("sign-in failed");
            break;
        }
        state.ResumeTiming();
        const auto start = Clock::now();
        client.Send("<iq type='get' id='all' to='localhost'><query xmlns='jabber:iq:talvix:departments' users='none'/></iq>");
        const int leaves = oneDepartment ? 1 : users / kUsersPerDepart;
        for (int l = 0; l < leaves; ++l)
            client.Send("<iq type='get' id='d" + std::to_string(l) +
                        "' to='localhost'><query xmlns='jabber:iq:talvix:departments' depart='" +
                        (oneDepartment ? std::string("big") : "l" + std::to_string(l)) + "'/></iq>");
        const std::string last = "id='d" + std::to_string(leaves - 1) + "'";
        const std::string last2 = "id=\"d" + std::to_string(leaves - 1) + "\"";
        const std::string got = client.WaitForIq(
            [&](const std::string& iq) { return iq.find(last) != std::string::npos || iq.find(last2) != std::string::npos; },
            300000);
        fetch += Ms(Clock::now() - start);
        state.PauseTiming();
        if (got.empty()) {
            state.SkipWithError("replies did not come");
            break;
        }
        client.Disconnect();
        state.ResumeTiming();
    }
    state.counters["full_ms"] = fetch / static_cast<double>(state.iterations());
}
// Three runs a side: the server's pace varies by a third from run to run.
BENCHMARK(BM_BareGlooxOrgFetch)->Args({10000, 0})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// The status text of each sender's last presence of a burst.
const char* const kLastOfBurst = "last of the burst";

/// Counts the presences of others than `own` the event centre delivers, and
/// the senders whose last presence of a burst has come (a burst's changes of
/// one address are folded into the latest, so not every one is delivered).
class PresenceWatch : public wxEvtHandler {
public:
    explicit PresenceWatch(const wxString& own = "alice") {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_PRESENCE, "bench", "presence");
        Bind(jabEVT_JABBER_PRESENCE, [this, own](JabberSimpleEvent& e) {
            e.Skip();
            const Presence* p = Presence::FromBean(e.GetBean());
            if (!p || p->GetJid().StartsWith(own + "@")) return;
            ++seen;
            if (p->GetStatus() == kLastOfBurst) finished.insert(p->GetJid().BeforeFirst('/'));
        });
    }
    ~PresenceWatch() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    int seen = 0;
    std::set<wxString> finished;
};

/// Shows the organisation tabs in `frame` (no skin loaded: the page area set
/// by hand) and answers the organisation page's tree.
OrtTreeList* ShowOrgPage(wxFrame* frame) {
    auto* tabs = new OrgTabPanel(frame, wxID_ANY);
    frame->Show();
    tabs->SetSize(260, 600);
    tabs->GetTabPanel(1001)->SetSize(0, 34, 260, 560);
    return dynamic_cast<OrgPanel*>(tabs->GetTabPanel(1001))->GetOrgTree();
}

/// A host that embeds the main window: the bench's own frame is the content,
/// so the top frame adds its handlers and nothing else.
class EmbeddingHost : public DAXCFrameSniffing {
public:
    bool CreateControl(DAXCframe*) override { return true; }
    bool IsEmbedded() override { return true; }
    bool IsDisableTaskbar() override { return true; }
};

/// 5,000 presence changes from 10 organisation members (500 each, alternating
/// available and away, ending away) sent straight to the signed-in session
/// of a filled 10,000-user tree: time until the tree shows the last ones, longest stall.
/// range(0): 1 with the client's top frame registered (its presence toasts).
void BM_PresenceBurst(benchmark::State& state) {
    const bool withTopFrame = state.range(0) != 0;
    constexpr int kSenders = 10;
    constexpr int kChangesEach = 500;
    const int users = 10000;
    talvix::test::ProsodyServer* server = Server(users);
    static bool registered = false;
    for (int i = 0; server && !registered && i < kSenders; ++i)
        if (!server->AddUser("u" + std::to_string(i), "secret")) server = nullptr;
    registered = server != nullptr;
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    double shown = 0, stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearHome();
        talvix::test::ForgetOrganisation();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(260, 600));
        OrtTreeList* tree = ShowOrgPage(frame);
        DaxMainFrame* top = nullptr;
        if (withTopFrame) {
            // The manager takes the hook over and deletes it.
            DAXCSniffingManager::GetInstance()->SetDaxcframeSniffing(new EmbeddingHost);
            top = new DaxMainFrame(nullptr);
            DAXCSniffingManager::GetInstance()->SetDaxcframeSniffing(nullptr);
        }
        StallPump fill;
        std::vector<std::unique_ptr<talvix::test::BareXmppClient>> senders;
        bool ok = Connect(server) &&
                  fill.Until([&] { return tree->GetUserCount() == static_cast<size_t>(users) && tree->IsFilled(); },
                             120000);
        for (int i = 0; ok && i < kSenders; ++i) {
            senders.push_back(std::make_unique<talvix::test::BareXmppClient>(
                "u" + std::to_string(i), server->Domain(), "secret", "burst", "127.0.0.1", server->Port(),
                server->CaFile()));
            ok = senders.back()->SignIn(10000);
        }
        // Every sender's rows are in view: the redraws are part of the cost.
        for (int i = 0; ok && i < kSenders; ++i) tree->EnsureVisible(tree->FindUser("u" + std::to_string(i) + "@localhost"));
        std::vector<std::string> bursts(kSenders);
        for (int i = 0; i < kSenders; ++i) {
            for (int c = 0; c + 1 < kChangesEach; ++c)
                bursts[i] += c % 2 ? "<presence to='alice@localhost/DAXJABBER'><show>away</show></presence>"
                                   : "<presence to='alice@localhost/DAXJABBER'/>";
            bursts[i] += std::string("<presence to='alice@localhost/DAXJABBER'><show>away</show><status>") +
                         kLastOfBurst + "</status></presence>";
        }
        StallPump settle;
        settle.Until([] { return false; }, 200);
        PresenceWatch watch;
        state.ResumeTiming();

        const auto start = Clock::now();
        for (int i = 0; ok && i < kSenders; ++i) senders[i]->Send(bursts[i]);
        StallPump pump;
        // Until the tree shows every sender's last change.
        ok = ok && pump.Until([&] {
            if (watch.finished.size() < static_cast<size_t>(kSenders)) return false;
            for (int i = 0; i < kSenders; ++i)
                if (tree->GetItemImage(tree->FindUser("u" + std::to_string(i) + "@localhost")) != PTYPE_AWAY)
                    return false;
            return true;
        }, 60000);
        const auto end = Clock::now();
        state.PauseTiming();
        if (!ok) {
            fprintf(stderr, "presences seen %d of %d sent, last ones of %zu of %d senders\n", watch.seen,
                    kSenders * kChangesEach, watch.finished.size(), kSenders);
            state.SkipWithError("the burst did not show");
            break;
        }
        shown += Ms(end - start);
        stall = std::max(stall, pump.longestMs);
        if (getenv("BENCH_VERBOSE")) fprintf(stderr, "longest stall %.1f ms in %s\n", pump.longestMs, pump.longestIn);
        for (auto& s : senders) s->Disconnect();
        DaxJabberJob::Release();
        delete top;
        frame->Destroy();
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
    // The hooks go while wx runs, not in the library's static clean-up.
    DAXCSniffingManager::Release();
    state.counters["last_shown_ms"] = shown / static_cast<double>(state.iterations());
    state.counters["longest_stall_ms"] = stall;
}
BENCHMARK(BM_PresenceBurst)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

/// The server of BM_DepartmentPresence: 100,000 users, the first 1,000 in team
/// "big", all of them online through a crowd of plain sessions (made once).
/// Its own user is carol: a session asks again, at each sign-in of the same
/// account, for the departments that account watched, and alice watched a
/// team "big" in the benchmarks before.
constexpr int kBigTeam = 1000;
constexpr char kCrowdOwnUser[] = "carol";
talvix::test::ProsodyServer* CrowdServer() {
    static std::unique_ptr<talvix::test::ProsodyServer> server;
    static std::unique_ptr<talvix::test::PresenceCrowd> crowd;
    if (!server) {
        talvix::test::ProsodyOptions o;
        o.users = {{kCrowdOwnUser, "secret"}};
        o.fixtureJson = Fixture(100000, kBigTeam, kCrowdOwnUser);
        o.plainClientsToo = true;
        for (int u = 0; u < kBigTeam; ++u) o.bulkUsers.push_back("u" + std::to_string(u));
        server = std::make_unique<talvix::test::ProsodyServer>(o);
        crowd = std::make_unique<talvix::test::PresenceCrowd>();
        if (!server->Start() ||
            !crowd->SignIn(o.bulkUsers, o.bulkPassword, server->Domain(), server->Port(), 120000)) {
            fprintf(stderr, "crowd: %s %s\n", server->Error().c_str(), crowd->Error().c_str());
            crowd.reset();
            server.reset();
        }
    }
    return server.get();
}

/// A filled 100,000-user tree; the 1,000 members of team "big" are online.
/// Clock: from expanding the team until every member shows online. One
/// iteration per run: the session asks again for a department once expanded
/// at each later sign-in of the account, so a second iteration of the same
/// process would have the presences before the expansion.
void BM_DepartmentPresence(benchmark::State& state) {
    talvix::test::ProsodyServer* server = CrowdServer();
    if (!server) {
        state.SkipWithError("prosody or the crowd did not start");
        return;
    }
    double shown = 0, stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearHome();
        talvix::test::ForgetOrganisation();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(260, 600));
        OrtTreeList* tree = ShowOrgPage(frame);
        PresenceWatch watch(kCrowdOwnUser);
        StallPump fill;
        bool ok = Connect(server, kCrowdOwnUser) &&
                  fill.Until([&] { return tree->GetUserCount() == 100000u && tree->IsFilled(); }, 300000);
        StallPump settle;
        settle.Until([] { return false; }, 300);
        const wxTreeItemId big = tree->FindDepart("big");
        ok = ok && big.IsOk() && !tree->IsExpanded(big) && watch.seen == 0;
        state.ResumeTiming();

        const auto start = Clock::now();
        if (ok) tree->Expand(big);
        StallPump pump;
        ok = ok && pump.Until([&] {
            if (watch.seen < kBigTeam) return false;
            for (int u = 0; u < kBigTeam; ++u)
                if (tree->GetItemImage(tree->FindUser("u" + std::to_string(u) + "@localhost")) != PTYPE_AVAILABLE)
                    return false;
            return true;
        }, 60000);
        const auto end = Clock::now();
        state.PauseTiming();
        if (!ok) {
            fprintf(stderr, "users %zu, presences seen %d of %d\n", tree->GetUserCount(), watch.seen, kBigTeam);
            state.SkipWithError("the team's presence did not show");
            break;
        }
        shown += Ms(end - start);
        stall = std::max(stall, pump.longestMs);
        if (getenv("BENCH_VERBOSE")) fprintf(stderr, "longest stall %.1f ms in %s\n", pump.longestMs, pump.longestIn);
        DaxJabberJob::Release();
        frame->Destroy();
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
    state.counters["all_shown_ms"] = shown / static_cast<double>(state.iterations());
    state.counters["longest_stall_ms"] = stall;
}
BENCHMARK(BM_DepartmentPresence)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("orgpanels-full-10k", "BM_TalvixOrgSignIn/10000/0/0:full_ms", "BM_BareGlooxOrgFetch/10000/0:full_ms", 1.5);
    talvix::bench::TargetRatio("orgpanels-full-100k", "BM_TalvixOrgSignIn/100000/0/0:full_ms", "BM_BareGlooxOrgFetch/100000/0:full_ms", 1.5);
    talvix::bench::TargetBound("orgpanels-usable-100k-ms", "BM_TalvixOrgSignIn/100000/0/0:usable_ms", 250);
    talvix::bench::TargetBound("orgpanels-stall-100k-ms", "BM_TalvixOrgSignIn/100000/0/0:longest_stall_ms", 100);
    talvix::bench::TargetRatio("orgpanels-full-100k-one-department", "BM_TalvixOrgSignIn/100000/0/1:full_ms", "BM_BareGlooxOrgFetch/100000/1:full_ms", 1.5);
    talvix::bench::TargetBound("orgpanels-usable-100k-one-department-ms", "BM_TalvixOrgSignIn/100000/0/1:usable_ms", 250);
    talvix::bench::TargetBound("orgpanels-stall-100k-one-department-ms", "BM_TalvixOrgSignIn/100000/0/1:longest_stall_ms", 100);
    talvix::bench::TargetRatio("orgpanels-heap-100k-one-department", "BM_TalvixOrgSignIn/100000/0/1:heap_in_use_MB", "BM_TalvixOrgSignIn/100000/0/0:heap_in_use_MB", 1.0);
    talvix::bench::TargetRatio("orgpanels-presence-burst", "BM_PresenceBurst/1:last_shown_ms", "BM_PresenceBurst/0:last_shown_ms", 1.2);
    return true;
}();

int main(int argc, char** argv) { return talvix::bench::RunOrgBenchmarks(argc, argv, "talvix-bench-org-home"); }
