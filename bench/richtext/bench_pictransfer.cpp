// A 1 MB picture dave (talvix-testpeer) wrote in a chat line to alice's
// signed-in client, fetched by alice's picture cache as her chat window does
// (LoadPic with dave's full JID): the request goes out through the IM core,
// dave sends 2,048 chunk messages (1 ms apart), they come back through the IM
// core's picture event, and the time ends when the picture is checked and in
// alice's cache. Against it, the same 2,048 messages of that size, 1 ms apart,
// from one bare gloox client to another. Target: the picture within 1.3x.
//   xvfb-run -a build/bin/bench_pictransfer
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DaxFaceLoader.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "MessageManager.h"
#include "PicWire.h"
#include "bare_xmpp_client.h"
#include "bench_gui_main.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "picture_peer.h"
#include "prosody_server.h"
#include "test_peer_process.h"
#include "xmpp_signin.h"
#include "bench_targets.h"

namespace {
// Must stay a whole multiple of picwire::kChunkBytes: the division below drops any remainder, and
// the bare run would then send less than the full picture. Here 1,048,576 / 2,048 gives 512 bytes
// a chunk.
constexpr size_t kPictureBytes = 1024 * 1024;
constexpr size_t kChunks = kPictureBytes / picwire::kChunkBytes;  // 2,048

// Shared by both benchmarks and the teardown in main. carolGot is atomic because the message tap
// raises it while the benchmark thread sleeps and polls it.
struct World {
    std::unique_ptr<talvix::test::TempAppHome> home;
    std::unique_ptr<talvix::test::ProsodyServer> server;
    std::unique_ptr<talvix::test::TestPeerProcess> dave;
    std::unique_ptr<talvix::test::BareXmppClient> bob, carol;
    std::atomic<size_t> carolGot{0};
    bool ready = false;
};

// Builds the world on the first call only. made is set before the setup starts, so a setup that
// fails halfway is not tried again: later callers get the same World with ready still false, and
// both benchmarks skip.
World& TheWorld() {
    static World w;
    static bool made = false;
    if (made) return w;
    made = true;
    w.home = std::make_unique<talvix::test::TempAppHome>();
    talvix::test::ProsodyOptions o;
    o.users = {{"alice", "secret"}, {"bob", "secret"}, {"carol", "secret"}, {"dave", "secret"}};
    w.server = std::make_unique<talvix::test::ProsodyServer>(o);
    if (!w.server->Start() || !talvix::test::SignIn(*w.server, "alice", "secret")) return w;
    DaxRecordManager::GetInstance()->SetRecordPath(w.home->Dir());
    DaxRecordManager::GetInstance()->ReSetRecordConn();
    MessageManager::GetInstance();  // relays the picture commands to the cache
    w.dave = std::make_unique<talvix::test::TestPeerProcess>(*w.server, "dave", "secret");
    const auto bare = [&](const char* user) {
        // The resource "bench" is part of the address the bare stanzas are sent to,
        // carol@localhost/bench, so the two must change together.
        auto c = std::make_unique<talvix::test::BareXmppClient>(user, "localhost", "secret", "bench", "127.0.0.1",
                                                                w.server->Port(), w.server->CaFile());
        // A failed sign-in gives null, which the check below turns into a World that is not ready.
        return c->SignIn(20000) ? std::move(c) : nullptr;
    };
    w.bob = bare("bob");
    w.carol = bare("carol");
    if (!w.dave->Start() || !w.bob || !w.carol) return w;
    std::atomic<size_t>* got = &w.carolGot;
    w.carol->SetMessageTap([got](const std::string&, const std::string&) {
        ++*got;
        return true;  // counted, not kept
    });
    w.ready = true;
    return w;
}

void BM_PictureBetweenClients(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ready) return state.SkipWithError("no server or peers");
    DaxFaceLoader* loader = DaxFaceLoader::GetInstance();
    unsigned seed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new seed each iteration makes a picture with another MD5. With the same one again, the
        // cache would already hold it and no transfer would be timed.
        const std::string picture = talvix::test::MakeDecodableGif(kPictureBytes, ++seed);
        const wxString md5 = talvix::test::Md5(picture);
        const std::string file = w.dave->Downloads() + "/bench.gif";
        talvix::test::WriteBytes(file, picture);
        // dave serves only pictures he sent to alice.
        const std::string answer = w.dave->Command("rich alice@localhost picture picture:" + file);
        // The MD5 in dave's answer shows that he offers the very bytes written above, the ones
        // alice is about to ask for.
        if (answer != "ok " + std::string(md5.ToAscii())) return state.SkipWithError(("dave: " + answer).c_str());
        state.ResumeTiming();
        loader->LoadPic(nullptr, md5, wxString::FromUTF8(w.dave->Jid()));
        // Both conditions are needed: a fetch that has ended does not by itself show that the
        // picture reached the cache.
        const bool arrived = talvix::test::PumpUntil(
            [&] { return !loader->IsFetching(md5) && !loader->FindCachedPicture(md5).empty(); }, 120000);
        if (!arrived) return state.SkipWithError("the picture did not arrive");
    }
    state.SetBytesProcessed(state.iterations() * kPictureBytes);
}

void BM_BareMessages(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ready) return state.SkipWithError("no server or peers");
    const std::string picture = talvix::test::MakeDecodableGif(kPictureBytes, 99);
    const wxString md5 = talvix::test::Md5(picture);
    // The stanzas are built before the timed loop, so formatting the chunks is not part of the
    // measured time. The last one, i = 2,047, starts at offset 1,048,064 and carries the
    // final-chunk flag.
    std::vector<std::string> stanzas;
    for (size_t i = 0; i < kChunks; ++i) {
        const size_t offset = i * picwire::kChunkBytes;
        const wxString body = picwire::FormatPicData(md5, i + 1 == kChunks, offset, picture.data() + offset,
                                                     picwire::kChunkBytes);
        stanzas.push_back("<message type='chat' to='carol@localhost/bench'><body>" + std::string(body.ToAscii()) +
                          "</body></message>");
    }
    for (auto _ : state) {
        // carolGot is never set back, so each iteration aims at its current value plus 2,048:
        // first 2,048, then 4,096.
        const size_t target = w.carolGot + kChunks;
        for (const std::string& stanza : stanzas) {
            w.bob->Send(stanza);
            // The same pace as dave's. The sleeps alone make an iteration last at least 2.048 s.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (w.carolGot < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (w.carolGot < target) return state.SkipWithError("messages lost");
    }
    state.SetBytesProcessed(state.iterations() * kPictureBytes);
}

// Wall time is what counts, as much of the work is waiting or done in dave's process, which this
// thread's CPU time would miss.
BENCHMARK(BM_PictureBetweenClients)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_BareMessages)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("picture-1MB", "BM_PictureBetweenClients", "BM_BareMessages", 1.3);
    return true;
}();

int main(int argc, char** argv) {
    // The order matters: the peers go before the server they are signed in to, pending events are
    // pumped while the loader and the job still exist, and the home folder goes last because the
    // record path lies in it. After a failed setup some pointers are null, and resetting those
    // does nothing.
    return talvix::bench::RunGuiBenchmarks(argc, argv, [] {
        World& w = TheWorld();
        w.dave.reset();
        w.bob.reset();
        w.carol.reset();
        MessageManager::GetInstance()->DeleteAllPages();
        talvix::test::PumpPending();
        DaxFaceLoader::Release();
        DaxRecordManager::Release();
        DaxJabberJob::Release();
        w.server.reset();
        w.home.reset();
    });
}
