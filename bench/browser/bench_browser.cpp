// Speed of the embedded browser: one page-to-client call through the bridge,
// and a browser window from creation to its first shown page. Target: the
// bridge call under 2 ms.
#include <memory>

#include <benchmark/benchmark.h>

#include "bench_gui_main.h"
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "AxWebBrowser.h"
#include <wx/evtloop.h>
#include <wx/utils.h>
#include "wxIEHtmlWin.h"
#include "bench_targets.h"

namespace {

// Runs the event loop until `done` or `ms` pass.
template <typename F>
bool PumpUntil(F done, int ms) {
    const wxLongLong deadline = wxGetLocalTimeMillis() + ms;
    // May be null when no loop is running; then only wx's own pending events are processed on each
    // pass.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (!done() && wxGetLocalTimeMillis() < deadline) {
        if (loop) {
            while (loop->Pending()) loop->Dispatch();
        }
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(1);
    }
    // Asks once more, so a condition met during the last pass still counts as success after the
    // deadline.
    return done();
}

// Accepts every name a page calls and hands back the first argument, or the name if there is none,
// so the measured time is almost wholly the bridge's own.
class EchoBrowser : public wxIEHtmlWin {
public:
    using wxIEHtmlWin::wxIEHtmlWin;
    bool JScriptCheck(const wxString&) override { return true; }
    wxString JScriptProcess(const wxString& name, wxArrayString& args) override {
        return args.empty() ? name : args[0];
    }
};

struct Window {
    wxFrame* frame;
    EchoBrowser* ie;
    bool loaded = false;
    Window() {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(640, 480));
        ie = new EchoBrowser(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize());
        frame->Bind(wxEventTypeTag<wxActiveXEvent>(wxGetActiveXEventType(wxT("DocumentComplete"))),
                    [this](wxActiveXEvent& e) {
                        // A first about:blank is taken for the empty start page and only noted.
                        // Any other address, or a second about:blank, counts as the page being
                        // shown.
                        if (e["URL"].GetString() != "about:blank" || loadedBlank) loaded = true;
                        loadedBlank = true;
                    });
        frame->Show();
    }
    ~Window() {
        frame->Destroy();
        // Destroy only schedules a top-level window for deletion, and the idle pass carries it
        // out. The frame's handler captures this Window, so the frame should not outlive it.
        wxTheApp->ProcessIdle();
    }
    bool ShowFirstPage() {
        ie->LoadStringW("<title>first</title><p>first page</p>");
        return PumpUntil([this] { return loaded; }, 10000);
    }
    bool loadedBlank = false;
};

void BM_BridgeCall(benchmark::State& state) {
    Window w;
    if (!w.ShowFirstPage()) {
        state.SkipWithError("page did not load");
        return;
    }
    auto* ax = dynamic_cast<AxWebBrowser*>(w.ie->GetBrowser());
    // Many calls per script run spread the coarseness of the page's clock over all of them.
    constexpr int kCalls = 200;
    const wxString script = wxString::Format(
        "(function(){var t=performance.now();for(var i=0;i<%d;i++)external.Echo('x'+i);return performance.now()-t;})()",
        kCalls);
    for (auto _ : state) {
        AxVariant ms;
        if (!ax->RunScript(script, &ms)) {
            state.SkipWithError("script failed");
            return;
        }
        AxVariant r8;
        // The script's number need not arrive as a double, so it is converted before dblVal is
        // read.
        VariantChangeType(&r8, &ms, 0, VT_R8);
        // The script answers milliseconds for the whole loop and the library wants seconds: 100 ms
        // becomes 100 / 1000 / 200 = 0.0005 s, reported as 500 us.
        state.SetIterationTime(r8.dblVal / 1000.0 / kCalls);  // one call, measured in the page
    }
}
BENCHMARK(BM_BridgeCall)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

// The Window lives inside the loop body, so its destruction is timed along with creation and
// loading.
void BM_ViewCreationToFirstPage(benchmark::State& state) {
    for (auto _ : state) {
        Window w;
        if (!w.ShowFirstPage()) {
            state.SkipWithError("page did not load");
            return;
        }
    }
}
BENCHMARK(BM_ViewCreationToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    // The bound is in microseconds, the unit BM_BridgeCall reports in.
    talvix::bench::TargetBound("browser-bridge-call-us", "BM_BridgeCall", 2000);
    return true;
}();

int main(int argc, char** argv) { return talvix::bench::RunGuiBenchmarks(argc, argv); }
