// 1,000 chat messages from bob to alice on loopback: with the client (its top
// frame shows each in bob's room and stores it in the message records) until
// the last is shown and stored, and with a bare gloox client until the last
// has arrived. Target: the client within 2x of the bare client.
//   xvfb-run -a build/bin/bench_topframe
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/filename.h>

#include "ChatConfig.h"
#include "DaxBaseShowSetting.h"
#include "DaxChatRoom.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "DaxPeopleStore.h"
#include "DaxRecordManager.h"
#include "DaxSkinManager.h"
#include "DaxSkinResource.h"
#include "MessageManager.h"
#include "SkinWindowEngine.h"
#include "bare_xmpp_client.h"
#include "bench_gui_main.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "xmpp_signin.h"
#include "test_skin.h"
#include "bench_targets.h"

namespace {

constexpr int kMessages = 1000;

talvix::test::ProsodyServer* Server() {
    static std::unique_ptr<talvix::test::ProsodyServer> server;
    if (!server) {
        talvix::test::ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}};
        server = std::make_unique<talvix::test::ProsodyServer>(o);
        if (!server->Start()) server.reset();
    }
    return server.get();
}

std::string Burst() {
    std::string out;
    for (int i = 0; i < kMessages; ++i)
        out += "<message to='alice@localhost/DAXJABBER' type='chat'><body>line " + std::to_string(i) +
               "</body></message>";
    return out;
}

std::unique_ptr<talvix::test::BareXmppClient> Bob(talvix::test::ProsodyServer* server) {
    auto bob = std::make_unique<talvix::test::BareXmppClient>("bob", "localhost", "secret", "desk", "127.0.0.1",
                                                              server->Port(), server->CaFile());
    return bob->SignIn(10000) ? std::move(bob) : nullptr;
}

/// The client as the host starts it: skin, top frame, main window.
DaxMainFrame* StartClient() {
    static bool skinLoaded = false;
    if (!skinLoaded) {
        skinLoaded = true;
        const wxString data = TALVIX_BENCH_DATA_DIR;
        talvix::test::LoadSkinFrom(data);
        SetConfig_("sound", "Output", "none");
    }
    auto* top = new DaxMainFrame(nullptr);
    wxTheApp->SetTopWindow(top);
    return top;
}

bool SignInAlice(talvix::test::ProsodyServer* server) {
    return talvix::test::SignIn(*server, "alice", "secret", 15000,
                                [] { return DaxRecordManager::GetInstance()->IsOpen(); });
}

void BM_TalvixShowsAndStores(benchmark::State& state) {
    talvix::test::ProsodyServer* server = Server();
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    const std::string burst = Burst();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DaxMainFrame* top = StartClient();
        auto bob = Bob(server);
        bool ok = bob && SignInAlice(server);
        // The room is open, as in a running conversation.
        DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
        if (room) room->ShowRoom();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (ok) bob->Send(burst);
        ok = ok && talvix::test::PumpUntil([&] {
            return room->GetLines().size() == static_cast<size_t>(kMessages) &&
                   room->GetLines().back().text == "line " + std::to_string(kMessages - 1) && !room->HasPendingText();
        }, 120000);
        ok = ok && DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 2 * kMessages).size() ==
                       static_cast<size_t>(kMessages);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("the messages did not all show");
            break;
        }
        bob->Disconnect();
        MessageManager::GetInstance()->DeleteAllPages();
        DaxJabberJob::Release();
        DaxRecordManager::Release();
        DaxPeopleStore::Close();
        delete top;
        wxTheApp->ProcessIdle();
        std::error_code ec;
        std::filesystem::remove_all(std::string(getenv("TALVIX_HOME")) + "/users", ec);
        state.ResumeTiming();
    }
    state.counters["shown_stored_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TalvixShowsAndStores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_BareGlooxReceives(benchmark::State& state) {
    talvix::test::ProsodyServer* server = Server();
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    const std::string burst = Burst();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bob = Bob(server);
        auto alice = std::make_unique<talvix::test::BareXmppClient>("alice", "localhost", "secret", "DAXJABBER",
                                                                    "127.0.0.1", server->Port(), server->CaFile());
        const bool ok = bob && alice->SignIn(10000);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (ok) bob->Send(burst);
        if (!ok || !alice->WaitForMessageCount(kMessages, 120000)) {
            state.SkipWithError("the messages did not all arrive");
            break;
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        bob->Disconnect();
        alice->Disconnect();
        state.ResumeTiming();
    }
    state.counters["received_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BareGlooxReceives)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("topframe-1000-shown-stored", "BM_TalvixShowsAndStores:shown_stored_ms", "BM_BareGlooxReceives:received_ms", 2.0);
    return true;
}();

int main(int argc, char** argv) {
    const std::string home = (std::filesystem::temp_directory_path() / "talvix-bench-topframe-home").string();
    std::filesystem::create_directories(home);
    setenv("TALVIX_HOME", home.c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);
    const int rc = talvix::bench::RunGuiBenchmarks(argc, argv, [] {
        MessageManager::GetInstance()->DeleteAllPages();
        DaxJabberJob::Release();
        DaxRecordManager::Release();
        DaxPeopleStore::Close();
    });
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}

