// The screen-capture dialog's redraw per pointer motion while a selection is
// dragged open, against one bare full-screen blit of the same snapshot by a
// window that does nothing else. Each motion counts until the X server has
// drawn it (pending events dispatched, then a round trip to the server).
// Target: the motion within 2x of the blit. Needs a display of 1920x1080:
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" build/bin/bench_screencapture
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <gdk/gdk.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

#include "ScreenDlg.h"
#include "ScreenSnapshot.h"
#include "bench_gui_main.h"
#include "test_skin.h"
#include "bench_targets.h"

namespace {

using Clock = std::chrono::steady_clock;
const wxSize kScreen(1920, 1080);

void Pump() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop && loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessPendingEvents();
}

/// Dispatches what the step left pending and waits until the server drew it.
void Settle() {
    Pump();
    gdk_display_sync(gdk_display_get_default());
}

/// The display is the target's, and the process is set up as an installed
/// client (the dialog's tool bar and cursor come from the skin).
bool Ready(benchmark::State& state) {
    static const bool prepared = talvix::test::PrepareSkinnedTestProcess("bench-capture", TALVIX_DATA_DIR);
    if (!prepared) {
        state.SkipWithError("the data folder could not be set up");
        return false;
    }
    if (wxGetDisplaySize() == kScreen) return true;
    state.SkipWithError("needs a 1920x1080 display (xvfb-run -s \"-screen 0 1920x1080x24\")");
    return false;
}

/// A motion of the pointer over `window` at `at`, the left button held.
void Motion(wxWindow* window, const wxPoint& at) {
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(at);
    motion.SetLeftDown(true);
    motion.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(motion);
}

/// The pointer's path while the selection is dragged open and back: every
/// motion moves the free corner by a few pixels, as a hand does.
wxPoint PathPoint(int step) {
    const int leg = step % 400;
    const int t = leg < 200 ? leg : 400 - leg;
    return wxPoint(400 + 5 * t, 300 + 3 * t);
}

void BM_DragMotionRedraw(benchmark::State& state) {
    if (!Ready(state)) return;
    auto dialog = std::make_unique<ScreenDlg>(nullptr);
    if (!dialog->GetSnapshot().IsOk()) {
        state.SkipWithError("no snapshot of the screen");
        return;
    }
    dialog->Show();
    dialog->Raise();
    Settle();
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(200, 150));
    press.SetLeftDown(true);
    dialog->GetEventHandler()->ProcessEvent(press);
    int step = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Motion(dialog.get(), PathPoint(step++));
        Settle();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (dialog->GetSelectRect() != wxRect(PathPoint(step - 1), wxPoint(200, 150)))
        state.SkipWithError("the drag did not follow the pointer");
    dialog->Hide();
    dialog.reset();
    Settle();
}

void BM_BareFullScreenBlit(benchmark::State& state) {
    if (!Ready(state)) return;
    // The same snapshot, painted by a window that does nothing else.
    wxString why;
    const wxBitmap snapshot = screencapture::TakeScreenSnapshot(why);
    if (!snapshot.IsOk()) {
        state.SkipWithError("no snapshot of the screen");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "blit", wxPoint(0, 0), kScreen, wxNO_BORDER);
    frame->SetBackgroundStyle(wxBG_STYLE_PAINT);
    int paints = 0;
    frame->Bind(wxEVT_PAINT, [frame, &snapshot, &paints](wxPaintEvent&) {
        wxPaintDC dc(frame);
        dc.DrawBitmap(snapshot, 0, 0);
        ++paints;
    });
    frame->Show();
    frame->Raise();
    Settle();
    paints = 0;
    int steps = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        frame->Refresh(false);
        frame->Update();
        Settle();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        ++steps;
    }
    if (paints < steps) state.SkipWithError("a blit was not painted");
    frame->Destroy();
    Settle();
}

}  // namespace

BENCHMARK(BM_DragMotionRedraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_BareFullScreenBlit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("capture-drag-motion", "BM_DragMotionRedraw", "BM_BareFullScreenBlit", 2.0);
    return true;
}();

int main(int argc, char** argv) { return talvix::bench::RunGuiBenchmarks(argc, argv); }
