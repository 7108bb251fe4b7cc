// A 64 MB file bob (talvix-testpeer) put on the test server's upload
// service, fetched by the signed-in client through FileTransferManager with a
// gauge registered (progress reaching the GUI thread), against plain libcurl
// writing the same address to a file (medians of turns taken in either order).
// Target: the engine within 1.2x; its file is synced to the disk, plain curl's is not.
//   xvfb-run -a build/bin/bench_filetransfer
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "ChatConfig.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "FileOffers.h"
#include "FileTransferManager.h"
#include "GaugeManager.h"
#include "IGauge.h"
#include "bench_gui_main.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "prosody_server.h"
#include "test_peer_process.h"
#include "xmpp_signin.h"
#include "bench_targets.h"

namespace fs = std::filesystem;

namespace {
constexpr int64_t kFileBytes = 64LL << 20;

class CountingGauge : public IGauge {
public:
    void SetRange(int64_t) override {}
    void SetValue(int64_t) override { ++values; }
    void Succeed(const wxString&) override { ended = ok = true; }
    void Fail(const wxString&) override { ended = true; }
    void Stop(int) override { ended = true; }
    void Notify(int) override {}
    void SetSavePath(const wxString&) override {}
    bool ended = false, ok = false;
    int values = 0;
};

struct World {
    std::unique_ptr<talvix::test::TempAppHome> home;
    std::unique_ptr<talvix::test::ProsodyServer> server;
    std::unique_ptr<talvix::test::TestPeerProcess> bob;
    Dax_xml_StreamInitiation offer;
    fs::path downloads;
    bool ready = false;
};

World& TheWorld() {
    static World w;
    if (w.ready) return w;
    w.home = std::make_unique<talvix::test::TempAppHome>();
    talvix::test::ProsodyOptions o;
    o.users = {{"alice", "secret"}, {"bob", "secret"}};
    o.upload = true;
    o.uploadLimit = kFileBytes + (1 << 20);
    w.server = std::make_unique<talvix::test::ProsodyServer>(o);
    if (!w.server->Start() || !talvix::test::SignIn(*w.server, "alice", "secret")) return w;
    SetConfig_("server", "FileShareOrigin", wxString::Format("http://127.0.0.1:%d", w.server->UploadPort()));
    w.downloads = fs::path(w.home->Dir()) / "Downloads";
    fs::create_directories(w.downloads);
    SetDownFilePath(w.downloads.string());
    DaxRecordManager::GetInstance()->SetRecordPath(w.home->Dir());
    DaxRecordManager::GetInstance()->ReSetRecordConn();
    w.bob = std::make_unique<talvix::test::TestPeerProcess>(*w.server, "bob", "secret");
    if (!w.bob->Start()) return w;
    const fs::path file = fs::path(w.bob->Downloads()) / "big.bin";
    {
        std::string bytes(kFileBytes, '\0');
        std::mt19937 random(3);
        for (char& c : bytes) c = static_cast<char>(random());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // The offer as the client receives it.
    struct Keeper : wxEvtHandler {
        Dax_xml_StreamInitiation offer;
        bool got = false;
    } keeper;
    DaxJabberEventCenter::GetInstance()->Register(&keeper, jabEVT_JABBER_FILE_COME, "bench", "FILE_COME");
    keeper.Bind(jabEVT_JABBER_FILE_COME, [&](JabberEvent& e) {
        if (auto* offer = dynamic_cast<const Dax_xml_StreamInitiation*>(e.GetDaxXml())) {
            keeper.offer = *offer;
            keeper.got = true;
        }
    });
    w.bob->Send("send alice@localhost " + file.string());
    talvix::test::PumpUntil([&] { return keeper.got; }, 120000);
    DaxJabberEventCenter::GetInstance()->UnRegister(&keeper, -1);
    w.offer = keeper.offer;
    w.ready = keeper.got;
    return w;
}

bool ClearDownloads(World& w) {
    for (const auto& entry : fs::directory_iterator(w.downloads)) fs::remove(entry.path());
    return true;
}

/// One download through FileTransferManager with a gauge registered, until the gauge ends.
bool EngineDownload(World& w, int n) {
    Dax_xml_StreamInitiation offer;
    const wxString sid = wxString::Format("bench-%d", n);
    offer.Set(w.offer.GetFrom(), sid, "big.bin", w.offer.GetFileSize(), w.offer.GetUrl());
    CountingGauge gauge;
    GaugeManager::GetInstance()->Register(sid, &gauge);
    FileTransferManager::GetInstance()->NoteOffer(offer);
    FileTransferManager::GetInstance()->PreDownLoad(sid, nullptr);
    talvix::test::PumpUntil([&] { return gauge.ended; }, 120000);
    GaugeManager::GetInstance()->UnRegister(sid);
    return gauge.ok;
}

/// The same address fetched by libcurl alone into a file.
bool PlainCurlDownload(World& w) {
    const std::string url = w.offer.GetUrl().utf8_string();
    FILE* out = fopen((w.downloads / "plain.bin").c_str(), "wb");
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, out);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    fclose(out);
    return code == CURLE_OK;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The two run in turns, in either order, and each side's figure is its
// median: the one server's pace drifts over a run and, measured in blocks,
// was charged to whichever side ran in the slower part.
void BM_EngineAgainstPlainCurl(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ready) return state.SkipWithError("no server or no offer");
    std::vector<double> engine, plain;
    int n = 0;
    const auto timed = [](const std::function<bool()>& download, std::vector<double>* into) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = download();
        into->push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        return ok;
    };
    for (auto _ : state) {
        ++n;
        const auto engineTurn = [&] { return timed([&] { return EngineDownload(w, n); }, &engine); };
        const auto plainTurn = [&] { return timed([&] { return PlainCurlDownload(w); }, &plain); };
        const bool ok = n % 2 ? engineTurn() && ClearDownloads(w) && plainTurn() : plainTurn() && ClearDownloads(w) && engineTurn();
        ClearDownloads(w);
        if (!ok) return state.SkipWithError("a download failed");
    }
    state.counters["engine_ms"] = Median(engine);
    state.counters["plain_curl_ms"] = Median(plain);
    state.SetBytesProcessed(state.iterations() * 2 * kFileBytes);
}

BENCHMARK(BM_EngineAgainstPlainCurl)->Unit(benchmark::kMillisecond)->Iterations(8);
}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("filetransfer-64MB", "BM_EngineAgainstPlainCurl:engine_ms",
                               "BM_EngineAgainstPlainCurl:plain_curl_ms", 1.2);
    return true;
}();

int main(int argc, char** argv) {
    return talvix::bench::RunGuiBenchmarks(argc, argv, [] {
        FileTransferManager::GetInstance()->StopAll();
        World& w = TheWorld();
        w.bob.reset();
        DaxRecordManager::Release();
        DaxJabberJob::Release();
        w.server.reset();
        w.home.reset();
    });
}
