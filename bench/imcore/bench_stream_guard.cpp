// How fast the stream guard skips a stanza that breaks a limit after the
// sign-in: elements nested without end against one giant attribute, the
// cheapest bytes to skip, fed the way the socket hands them on. A server (or
// any user through it) sends tens of MiB of either; the session thread reads
// nothing else meanwhile. Target: nesting within 1.5x of the attribute
// (a message text made per element opened took it to 2.5-3.6x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "StreamGuard.h"
#include "bench_targets.h"

namespace {

const size_t kStanzaBytes = 16 * 1024 * 1024;
const size_t kReadBytes = 64 * 1024;

/// One stanza of about kStanzaBytes: `head`, then `piece` repeated.
std::string Stanza(const std::string& head, const std::string& piece) {
    std::string s = head;
    s.reserve(kStanzaBytes + piece.size());
    while (s.size() < kStanzaBytes) s += piece;
    return s;
}

void Skip(benchmark::State& state, const std::string& stanza) {
    for (auto _ : state) {
        chatkernel::StreamGuard guard;
        guard.SetSignedIn();
        std::string admitted;
        guard.Feed("<stream:stream xmlns='jabber:client'>", &admitted);
        for (size_t at = 0; at < stanza.size(); at += kReadBytes) {
            admitted.clear();
            if (!guard.Feed(stanza.data() + at, std::min(kReadBytes, stanza.size() - at), &admitted)) {
                state.SkipWithError(guard.Fault().c_str());
                return;
            }
        }
        benchmark::DoNotOptimize(admitted);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stanza.size()));
}

void BM_SkipDeepNesting(benchmark::State& state) {
    static const std::string stanza = Stanza("<message to='alice@localhost'>", "<a>");
    Skip(state, stanza);
}
BENCHMARK(BM_SkipDeepNesting)->Unit(benchmark::kMillisecond);

void BM_SkipHugeAttribute(benchmark::State& state) {
    static const std::string stanza = Stanza("<message to='alice@localhost'><body a='", "x");
    Skip(state, stanza);
}
BENCHMARK(BM_SkipHugeAttribute)->Unit(benchmark::kMillisecond);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("imcore-skip-nesting", "BM_SkipDeepNesting", "BM_SkipHugeAttribute", 1.5);
    return true;
}();
