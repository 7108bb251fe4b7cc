/*
 * Runs the selected benchmarks and holds their figures against limits declared beforehand.
 * Declarations add to one process-wide list; during the run a reporter files each sample under a
 * shortened benchmark name, and afterwards each target looks up its medians there and prints one
 * line. The names in a declaration must therefore equal the shortened names, with ":counter" added
 * for a counter.
 */
#include "bench_targets.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace talvix::bench {

namespace {

enum class Kind { Ratio, Bound, AtLeast };

struct Target {
    std::string name;
    std::string ours;
    std::string yardstick;  // empty for a bound
    double limit;
    Kind kind;
};

// Built at the first call, so static initialisers in other files can declare targets whatever
// order they run in.
std::vector<Target>& Targets() {
    static std::vector<Target> targets;
    return targets;
}

/// "BM_X/100/iterations:3/real_time" -> "BM_X/100".
std::string BaseName(const std::string& runName) {
    std::string out;
    size_t start = 0;
    while (start <= runName.size()) {
        size_t end = runName.find('/', start);
        if (end == std::string::npos) end = runName.size();
        const std::string part = runName.substr(start, end - start);
        const bool option = part.rfind("iterations:", 0) == 0 || part.rfind("min_time:", 0) == 0 ||
                            part.rfind("repeats:", 0) == 0 || part.rfind("threads:", 0) == 0 ||
                            part == "real_time" || part == "manual_time" || part == "process_time";
        if (!option) out += (out.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return out;
}

/// Keeps every figure of the run (time per iteration in the benchmark's own
/// unit, and each counter) while the console reporter prints as usual.
class FigureReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: their reset codes would start the next line.
    FigureReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregate rows (mean, median and so on) are left out, since Figure takes its own
            // median of the single runs.
            if (run.run_type != Run::RT_Iteration) continue;
            const std::string base = BaseName(run.benchmark_name());
            if (run.error_occurred) {
                m_failed[base] = true;
                continue;
            }
            m_samples[base].push_back(run.GetAdjustedRealTime());
            for (const auto& [counter, value] : run.counters)
                m_samples[base + ":" + counter].push_back(value.value);
        }
    }

    // A failed benchmark leaves no counters, so the name is cut at the colon to find the failure;
    // its target then prints as missed instead of vanishing.
    bool Ran(const std::string& figure) const {
        const std::string base = figure.substr(0, figure.find(':'));
        return m_samples.count(figure) || m_failed.count(base);
    }

    /// The median over repetitions; nothing when the benchmark failed.
    std::optional<double> Figure(const std::string& figure) const {
        auto it = m_samples.find(figure);
        if (it == m_samples.end() || it->second.empty()) return std::nullopt;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        // With an even count this is the upper of the middle two: 1, 2, 3, 4 gives 3.
        return v[v.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_samples;
    std::map<std::string, bool> m_failed;
};

bool PrintLine(const std::string& name, std::optional<double> ours, std::optional<double> yardstick, double limit,
               Kind kind) {
    // A missing figure or a yardstick of zero or less counts as missed, which also keeps the
    // division below from dividing by zero.
    if (!ours || !yardstick || *yardstick <= 0) {
        std::printf("target: %s - - - %.2f missed\n", name.c_str(), limit);
        std::fflush(stdout);
        return false;
    }
    const double ratio = *ours / *yardstick;
    const bool met = kind == Kind::AtLeast ? ratio >= limit : ratio <= limit;
    std::printf("target: %s %.3f %.3f %.3f %.2f %s\n", name.c_str(), *ours, *yardstick, ratio, limit,
                met ? "met" : "missed");
    std::fflush(stdout);
    return met;
}

}  // namespace

void TargetRatio(const std::string& name, const std::string& ours, const std::string& yardstick, double limit) {
    Targets().push_back({name, ours, yardstick, limit, Kind::Ratio});
}

// The bound travels as text in the yardstick field (100 becomes "100.000000") and is read back
// after the run. With a limit of 1, ours / bound <= 1 is the test: 80 against 100 gives 0.8, met.
void TargetBound(const std::string& name, const std::string& ours, double bound) {
    Targets().push_back({name, ours, std::to_string(bound), 1.0, Kind::Bound});
}

void TargetAtLeast(const std::string& name, const std::string& ours, double bound) {
    Targets().push_back({name, ours, std::to_string(bound), 1.0, Kind::AtLeast});
}

bool PrintTarget(const std::string& name, double ours, double yardstick, double limit) {
    return PrintLine(name, ours, yardstick, limit, Kind::Ratio);
}

void RunBenchmarksWithTargets() {
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Target& t : Targets()) {
        // A ratio target is passed over when neither side ran; with one side filtered out, its
        // line still prints, as missed.
        const bool fixed = t.kind != Kind::Ratio;
        // A target whose benchmarks the command line filtered out says nothing.
        if (!reporter.Ran(t.ours) && (fixed || !reporter.Ran(t.yardstick))) continue;
        const std::optional<double> yardstick =
            fixed ? std::optional<double>(std::stod(t.yardstick)) : reporter.Figure(t.yardstick);
        PrintLine(t.name, reporter.Figure(t.ours), yardstick, t.limit, t.kind);
    }
}

}  // namespace talvix::bench
