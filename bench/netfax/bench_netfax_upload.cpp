// A 20 MB fax document to the loopback FTP store (TLS with the test CA):
// cargou's upload against the curl program uploading the same file to the
// same store. Target: cargou within 1.5x of curl.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ftp_peer.h"
#include "prosody_server.h"
#include "talDaxFileTransfer.h"
#include "bench_targets.h"

namespace {

// Times uploads of one generated document to a single FTP store, through talDaxFileTransfer in
// this process and through a spawned curl program. Both benchmarks take the store and the document
// from Shared(), which builds them on first use and before the timed loop. After its loop each
// reads the stored file back to check its length, and the ratio target at the end refers to the
// two by name.
constexpr size_t kDocumentBytes = 20u * 1024 * 1024;

struct Bench {
    std::unique_ptr<talvix::test::FtpPeer> store;
    std::string document;
    std::string folder;
};

// The document path is set only once the store has started, so an empty path is how callers learn
// that the start failed.
Bench& Shared() {
    static Bench b = [] {
        Bench made;
        made.store = std::make_unique<talvix::test::FtpPeer>();
        if (!made.store->Start()) return made;
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // string literal.
        char dir[] = "/tmp/bench-netfax-XXXXXX";
        made.folder = mkdtemp(dir) ? dir : "/tmp";
        made.document = made.folder + "/document.tif";
        std::ofstream out(made.document, std::ios::binary);
        std::string block(1024 * 1024, '\0');
        // Gives a repeating pattern of byte values 0 to 252; index 9, for example, gives 279 % 253
        // = 26.
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 % 253);
        // 20 blocks of 1 MB. The stream is closed as the lambda returns, so the file is complete
        // before an upload reads it.
        for (size_t i = 0; i < kDocumentBytes / block.size(); ++i) out << block;
        return made;
    }();
    return b;
}

void BM_CargouUpload(benchmark::State& state) {
    Bench& b = Shared();
    if (b.document.empty()) {
        state.SkipWithError("the FTP store did not start");
        return;
    }
    talDaxFileTransfer::initCURLcode();
    talDaxFileTransfer transfer;
    transfer.SetExtraCaFile(b.store->CaFile());
    for (auto _ : state) {
        const int result = transfer.upload(b.document.c_str(), b.store->Url().c_str(), "cargou.tif", "fax",
                                           "store-pass", nullptr, 0);
        if (result <= 0) state.SkipWithError("upload failed");
    }
    // Every iteration stores under the same name, so this looks at what is left after the loop,
    // and at its length only, not its content.
    if (b.store->ReadStored("cargou.tif").size() != kDocumentBytes) state.SkipWithError("the store lacks bytes");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentBytes));
}
BENCHMARK(BM_CargouUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CurlProgramUpload(benchmark::State& state) {
    Bench& b = Shared();
    if (b.document.empty()) {
        state.SkipWithError("the FTP store did not start");
        return;
    }
    for (auto _ : state) {
        // Starting the process counts towards each iteration. With --ssl-reqd curl fails rather
        // than carrying on without TLS, which keeps the comparison like for like. The file name is
        // joined directly to Url(), which therefore has to end in a slash.
        const int code = talvix::test::RunProgram({"curl", "-s", "--ssl-reqd", "--cacert", b.store->CaFile(), "--user",
                                                   "fax:store-pass", "-T", b.document, b.store->Url() + "curl.tif"});
        if (code != 0) state.SkipWithError("curl failed");
    }
    if (b.store->ReadStored("curl.tif").size() != kDocumentBytes) state.SkipWithError("the store lacks bytes");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentBytes));
}
BENCHMARK(BM_CurlProgramUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("netfax-upload-20MB", "BM_CargouUpload", "BM_CurlProgramUpload", 1.5);
    return true;
}();
