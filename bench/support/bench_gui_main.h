#pragma once
// Runs the registered Google Benchmarks inside a GUI wx application.
#include <functional>

namespace talvix::bench {

/// Starts a GUI wx application on the X11 backend, runs the benchmarks named
/// on the command line with an active event loop, calls `beforeCleanup`
/// (release what needs wx alive) and shuts wx down. The process's exit code.
int RunGuiBenchmarks(int argc, char** argv, const std::function<void()>& beforeCleanup = {});

}  // namespace talvix::bench
