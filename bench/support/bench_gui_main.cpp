/*
 * Hosts the benchmarks in a wx application whose main loop is never entered: wx is started, an
 * event loop is made active, the benchmarks run inside it, and wx is taken down last.
 */
#include "bench_gui_main.h"

#include "bench_targets.h"

#include <cstdlib>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

namespace talvix::bench {

namespace {
class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
}  // namespace

int RunGuiBenchmarks(int argc, char** argv, const std::function<void()>& beforeCleanup) {
    benchmark::Initialize(&argc, argv);
    setenv("GDK_BACKEND", "x11", 1);
    // Clients made by the benchmarks never stop at the modal tip of the day.
    setenv("TALVIX_NO_STARTUP_TIP", "1", 1);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    {
        // The loop is activated but not run, so the benchmark bodies dispatch events themselves;
        // this scope ends it before wxEntryCleanup.
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);
        RunBenchmarksWithTargets();
    }
    benchmark::Shutdown();
    if (beforeCleanup) beforeCleanup();
    wxEntryCleanup();
    return 0;
}

}  // namespace talvix::bench
