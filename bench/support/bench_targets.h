#pragma once
// Each benchmark program states its targets, and after its run prints one
// line per target that scripts/bench reads:
//   target: <name> <ours> <yardstick> <ratio> <limit> met|missed
// A ratio target compares two figures of the same run (ours / yardstick at
// most limit); a bound compares one figure with a fixed number (the bound is
// the yardstick and the limit is 1).
#include <string>

namespace talvix::bench {

/// A figure of the run: a benchmark's name with its arguments as Google
/// Benchmark prints it ("BM_Load/100000"; the "/iterations:", "/real_time"
/// and "/manual_time" parts may be left out), and optionally ":counter" to
/// take one of its counters instead of its time per iteration.
/// Declares that `ours` should be at most `limit` times `yardstick`.
void TargetRatio(const std::string& name, const std::string& ours, const std::string& yardstick, double limit);

/// Declares that the figure `ours` should be at most `bound`.
void TargetBound(const std::string& name, const std::string& ours, double bound);

/// Declares that the figure `ours` should be at least `bound` (a rate).
void TargetAtLeast(const std::string& name, const std::string& ours, double bound);

/// Prints the line of a target measured outside Google Benchmark: `ours`
/// at most `limit` times `yardstick`. Returns whether it was met.
bool PrintTarget(const std::string& name, double ours, double yardstick, double limit);

/// Runs the benchmarks the command line selects with the console reporter,
/// then prints the line of every declared target whose figures ran.
void RunBenchmarksWithTargets();

}  // namespace talvix::bench
