// The entry point of benchmarks without windows: Google Benchmark's own
// main, followed by the program's target lines.
#include <benchmark/benchmark.h>

#include "bench_targets.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    talvix::bench::RunBenchmarksWithTargets();
    benchmark::Shutdown();
    return 0;
}
