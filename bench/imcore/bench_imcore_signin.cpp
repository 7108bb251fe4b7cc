// Times a sign-in through the IM core (settings, profile, session thread,
// verified TLS, outcome delivered on the GUI thread as
// jabEVT_JABBER_LOGIN_SUCCESS) against the same sign-in by a bare gloox
// client, both against one private prosody in the same run. Target: within
// 1.2x of the bare client.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <wx/app.h>
#include <wx/init.h>

#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEventTypes.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "xmpp_signin.h"
#include "bench_targets.h"

namespace {

talvix::test::ProsodyServer* Server() {
    static std::unique_ptr<talvix::test::ProsodyServer> server = [] {
        talvix::test::ProsodyOptions o;
        o.users = {{"alice", "secret"}};
        auto s = std::make_unique<talvix::test::ProsodyServer>(o);
        if (!s->Start()) s.reset();
        return s;
    }();
    return server.get();
}

/// Counts the outcomes the core delivers.
class Outcomes : public wxEvtHandler {
public:
    Outcomes() {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_LOGIN_SUCCESS);
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_CONNECTION_LOST);
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_LOGIN_ERROR);
        Bind(jabEVT_JABBER_LOGIN_SUCCESS, [this](JabberEvent&) { ++signedIn; });
        Bind(jabEVT_JABBER_CONNECTION_LOST, [this](JabberEvent&) { ++lost; });
        Bind(jabEVT_JABBER_LOGIN_ERROR, [this](JabberEvent&) { ++errors; });
    }
    ~Outcomes() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    int signedIn = 0, lost = 0, errors = 0;
};

void BM_TalvixSignIn(benchmark::State& state) {
    talvix::test::ProsodyServer* server = Server();
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    talvix::test::PrepareSignIn(*server, "alice", "secret");
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    Outcomes outcomes;
    for (auto _ : state) {
        const int before = outcomes.signedIn;
        if (!job->JabberSessionConnect() ||
            !talvix::test::PumpUntil([&] { return outcomes.signedIn > before || outcomes.errors > 0; }, 10000) ||
            outcomes.errors > 0) {
            state.SkipWithError("sign-in failed");
            break;
        }
        state.PauseTiming();
        const int lostBefore = outcomes.lost;
        job->JabberSessionDisconnect("");
        talvix::test::PumpUntil([&] { return outcomes.lost > lostBefore; }, 5000);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TalvixSignIn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_BareGlooxSignIn(benchmark::State& state) {
    talvix::test::ProsodyServer* server = Server();
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    for (auto _ : state) {
        auto client = std::make_unique<talvix::test::BareXmppClient>("alice", server->Domain(), "secret", "bench",
                                                                     "127.0.0.1", server->Port(), server->CaFile());
        if (!client->SignIn(10000)) {
            state.SkipWithError("sign-in failed");
            break;
        }
        state.PauseTiming();
        client.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareGlooxSignIn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("imcore-signin", "BM_TalvixSignIn", "BM_BareGlooxSignIn", 1.2);
    return true;
}();

int main(int argc, char** argv) {
    const std::string home = (std::filesystem::temp_directory_path() / "talvix-bench-home").string();
    std::filesystem::create_directories(home);
    setenv("TALVIX_HOME", home.c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);
    wxApp::SetInstance(new wxAppConsole);  // wx owns the application object
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    benchmark::Initialize(&argc, argv);
    talvix::bench::RunBenchmarksWithTargets();
    benchmark::Shutdown();
    DaxJabberJob::Release();
    wxEntryCleanup();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
