// The work area's speed against the toolkit's plain parts:
// - an address to its page shown: OpenUrl makes a tab and loads the page
//   until the tab shows the page's title, against a bare wxWebView made in a
//   frame and loading the same address until its title arrives;
// - a strip of 50 tabs painted with the skinned art against the default art.
// Targets: the page within 1.3x of the bare view, the strip within 2x.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "ChatWindowConfig.h"
#include "DaxAuiBitmapTabArt.h"
#include "DaxJabberJob.h"
#include "DaxMainWorkPanel.h"
#include "LoopbackServer.h"
#include "PresenceManager.h"
#include "QAuiNoteBook.h"
#include "WebpaneFunctions.h"
#include "bench_gui_main.h"
#include "test_skin.h"
#include "bench_targets.h"

namespace {

constexpr int kLoadWaitMs = 30000;
constexpr int kTabs = 50;

// Runs the GUI by hand until done() holds or ms milliseconds have passed. done is tested before
// any pumping, so a condition that already holds costs no wait, and once more at the end, so one
// met in the last round still counts.
template <typename F>
bool PumpUntil(F done, int ms) {
    const wxLongLong deadline = wxGetLocalTimeMillis() + ms;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (!done() && wxGetLocalTimeMillis() < deadline) {
        // Native events are drained through the active loop when there is one; events posted
        // inside the toolkit are handled separately below, so both kinds move forward.
        if (loop)
            while (loop->Pending()) loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        // Gives the processor away between rounds instead of spinning. Both page benchmarks wait
        // through here, so they share the same granularity of about 1 ms.
        wxMilliSleep(1);
    }
    return done();
}

talvix::test::LoopbackServer& Pages() {
    // One server lives for the whole process, and the second static adds the page a single time.
    // The page's title, "Bench", is the text both page benchmarks wait for.
    static talvix::test::LoopbackServer server;
    static const bool added = [] {
        server.Add("/page.html", "<!doctype html><title>Bench</title><h1>Work area</h1><p>A page of some text.</p>");
        return true;
    }();
    (void)added;
    return server;
}

bool PrepareOnce() {
    // The outcome is remembered, failure included: if the skin cannot be prepared, later callers
    // get false at once and skip as well.
    static const bool ready = [] {
        if (!talvix::test::PrepareSkinnedTestProcess("bench-workarea", TALVIX_DATA_DIR)) return false;
        WebpaneFunctions::RebindForTesting(WebpaneFunctions::LibraryPath());
        SetMyUserRole(2);
        DaxJabberJob::GetInstance()->SetMyJid("alice@example.org/pc");
        PresenceManager::GetInstance()->SetMyPresence(0);  // pages load only while online
        return true;
    }();
    return ready;
}

void BM_WorkAreaAddressToPageShown(benchmark::State& state) {
    if (!PrepareOnce()) {
        state.SkipWithError("no skin");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "work", wxPoint(0, 0), wxSize(900, 600));
    auto* panel = new DaxMainWorkPanel(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize(), 4);
    frame->Show();
    QAuiNoteBook* book = panel->GetNotebook();
    const wxString url = wxString::FromUTF8(Pages().Url("/page.html"));
    for (auto _ : state) {
        // A refused address ends the run without waiting. The condition expects exactly one tab
        // and looks at index 0, so each round has to start with an empty notebook.
        if (!panel->OpenUrl(url, "") ||
            !PumpUntil([&] { return book->GetPageCount() == 1 && book->GetPageText(0) == "Bench"; }, kLoadWaitMs)) {
            state.SkipWithError("page did not show");
            break;
        }
        // Closing the tab is left out of the timing but must happen here: with a leftover tab the
        // next count would be 2 and the wait would run to its 30 second limit.
        state.PauseTiming();
        book->DeletePage(0);
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
    // Destroy only queues a top-level window; the idle pass that follows is what deletes it, along
    // with its children.
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
BENCHMARK(BM_WorkAreaAddressToPageShown)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BareWebViewAddressToPageShown(benchmark::State& state) {
    if (!PrepareOnce()) {
        state.SkipWithError("no skin");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxPoint(0, 0), wxSize(900, 600));
    frame->Show();
    const wxString url = wxString::FromUTF8(Pages().Url("/page.html"));
    for (auto _ : state) {
        bool titled = false;
        wxWebView* view = wxWebView::New(frame, wxID_ANY, url, wxPoint(0, 0), frame->GetClientSize());
        // The flag latches: once "Bench" has been seen, a later title change cannot clear it
        // before the pump looks.
        view->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, [&](wxWebViewEvent& e) { titled = titled || e.GetString() == "Bench"; });
        if (!PumpUntil([&] { return titled; }, kLoadWaitMs)) {
            state.SkipWithError("page did not show");
            break;
        }
        state.PauseTiming();
        // The view goes before the next round makes its own, so views do not pile up in the frame,
        // and this cost is not timed.
        view->Destroy();
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
BENCHMARK(BM_BareWebViewAddressToPageShown)->Unit(benchmark::kMillisecond)->Iterations(20);

/// Paints a strip of kTabs tabs, the middle one active, as the notebook's tab
/// control does: background, each tab, the strip's buttons.
void PaintStrip(wxAuiTabArt& art, wxWindow* window, wxDC& dc, const wxAuiNotebookPageArray& pages, int width) {
    const wxRect strip(0, 0, width, 30);
    art.DrawBackground(dc, window, strip);
    int x = 0;
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        wxRect tab, button;
        int extent = 0;
        // Each tab is offered all the room left and reports its extent, which sets where the next
        // one starts: extents of 150 would put tabs at 0, 150 and 300. Only the active tab shows
        // its button.
        art.DrawTab(dc, window, pages.Item(i), wxRect(x, 0, width - x, 30),
                    pages.Item(i).active ? wxAUI_BUTTON_STATE_NORMAL : wxAUI_BUTTON_STATE_HIDDEN, &tab, &button,
                    &extent);
        x += extent;
    }
    wxRect out;
    for (int id : {wxAUI_BUTTON_LEFT, wxAUI_BUTTON_RIGHT, wxAUI_BUTTON_WINDOWLIST})
        art.DrawButton(dc, window, wxRect(width - 60, 0, 20, 30), id, static_cast<int>(wxAUI_BUTTON_STATE_NORMAL), wxLEFT, &out);
}

// Shared by both strip benchmarks, so that the art passed in is the only difference between them.
void StripBenchmark(benchmark::State& state, wxAuiTabArt& art) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "strip", wxPoint(0, 0), wxSize(900, 200));
    wxAuiNotebookPageArray pages;
    for (int i = 0; i < kTabs; ++i) {
        wxAuiNotebookPage page;
        // The frame owns these windows and deletes them with itself; the page array only points to
        // them.
        page.window = new wxWindow(frame, wxID_ANY);
        page.caption = wxString::Format("Page number %d of the strip", i);
        // With 50 tabs this marks index 25.
        page.active = i == kTabs / 2;
        pages.Add(page);
    }
    art.SetSizingInfo(wxSize(900, 30), kTabs, frame);
    // 8000 pixels leave an average of 160 for each of the 50 tabs.
    const int width = 8000;  // every tab drawn, none cut by the strip's end
    wxBitmap bitmap(width, 30);
    for (auto _ : state) {
        wxMemoryDC dc(bitmap);
        PaintStrip(art, frame, dc, pages, width);
        // A bitmap can be selected into one DC at a time, so it is let go before the next round's
        // DC takes it.
        dc.SelectObject(wxNullBitmap);
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

void BM_StripSkinnedArt(benchmark::State& state) {
    if (!PrepareOnce()) {
        state.SkipWithError("no skin");
        return;
    }
    DaxAuiBitmapTabArt art;
    StripBenchmark(state, art);
}
// Repeats for at least a second, which steadies the figure for such a short operation.
BENCHMARK(BM_StripSkinnedArt)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_StripDefaultArt(benchmark::State& state) {
    wxAuiDefaultTabArt art;
    StripBenchmark(state, art);
}
BENCHMARK(BM_StripDefaultArt)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    // Runs during static initialisation, so the targets are registered before main starts;
    // kTargets exists only to trigger this.
    talvix::bench::TargetRatio("workarea-page-shown", "BM_WorkAreaAddressToPageShown", "BM_BareWebViewAddressToPageShown", 1.3);
    talvix::bench::TargetRatio("workarea-tab-strip", "BM_StripSkinnedArt", "BM_StripDefaultArt", 2.0);
    return true;
}();

int main(int argc, char** argv) { return talvix::bench::RunGuiBenchmarks(argc, argv); }
