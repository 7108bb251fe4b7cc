// Tree-list against wxGenericTreeCtrl on the same organisation data
// (departments of 100 people), side by side in one run. Targets: build and
// first layout within 1.5x of the generic control, sort and scroll step within
// 1.2x, memory per item no more than its; paint, click and key under 16 ms at
// 100,000 items. Needs a display:
//   xvfb-run -a build/bin/bench_treelist
#include <benchmark/benchmark.h>

#include "bench_gui_main.h"
#include <malloc.h>

#include <chrono>
#include <memory>
#include <random>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/treectrl.h>
#include <wx/generic/treectlg.h>
#include <wx/init.h>

#include "controls/wxTreeListCtrl.h"
#include "controls/wxTreeListMainWindow.h"
#include "bench_targets.h"

namespace {

using Clock = std::chrono::steady_clock;
// The sizes given to Build count people, and departments come on top: 1,000 gives 10 departments
// of 100 people, so 1,011 items with the root.
constexpr int kPeoplePerDept = 100;
constexpr int kSortChildren = 5000;

// Handles what is waiting and returns without blocking, so callers that need an event to arrive
// must call it in a loop. With no active event loop only the application's own queued events are
// processed.
void Pump() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop && loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessPendingEvents();
}

// Serves as the deleter of the frame pointers below. A wx top-level window is closed through
// Destroy, which defers the deletion, and its child controls go with it.
void CloseFrame(wxFrame* frame) {
    frame->Destroy();
    wxTheApp->ProcessIdle();  // deletes it now, not during the next benchmark
}

/// Times the paint handler of a window: the work one repaint costs, without
/// the wait for the display's next frame.
class PaintProbe {
public:
    // A handler bound at run time is found before the control's event table, so the one passed in
    // replaces the normal paint handling and has to do the painting itself. Callers pass one that
    // calls the control's OnPaint.
    template <class Handler>
    void Attach(wxWindow* win, Handler handler) {
        // The window outlives this probe until the next idle time: the
        // handler keeps its own record.
        auto record = m_record;
        win->Bind(wxEVT_PAINT, [record, handler](wxPaintEvent& event) {
            const auto start = Clock::now();
            handler(event);
            // Only the handler's own run is stored; time spent waiting for the event never enters
            // the figure.
            record->last = std::chrono::duration<double>(Clock::now() - start).count();
            ++record->count;
        });
    }
    /// Waits for the next paint; its handler time in seconds (0 on timeout).
    double Next(wxWindow* win) {
        // The count is read before Update because Update may paint at once. Read afterwards, that
        // paint would be missed and the loop would run to its deadline.
        const int before = m_record->count;
        win->Update();
        // A control that had nothing to redraw sends no paint: count 0.
        const auto deadline = Clock::now() + std::chrono::milliseconds(250);
        while (m_record->count == before && Clock::now() < deadline) Pump();
        // If several paints came in while pumping, this is the time of the last one. The wait
        // itself is not part of the result, even on timeout.
        return m_record->count == before ? 0.0 : m_record->last;
    }
    // Invalidates the whole window first, so there is a paint to wait for. Callers that time a
    // scroll, click or key use Next alone, so that only what the action itself invalidated is
    // painted.
    double Repaint(wxWindow* win) {
        win->Refresh();
        return Next(win);
    }

private:
    struct Record {
        int count = 0;
        double last = 0;
    };
    // Shared with the lambda bound in Attach, so the record lives until both the probe and the
    // window's handler are gone.
    std::shared_ptr<Record> m_record = std::make_shared<Record>();
};

// The factor 37 shares no divisor with 100, so the numbers run through 0 to 99 once each but out
// of order: p = 0, 1, 2, 3 gives 0, 37, 74, 11. Names stay unique within a department.
wxString DeptName(int d) { return wxString::Format("Department %d", d); }
wxString PersonName(int d, int p) { return wxString::Format("Person %d-%d", d, (p * 37) % kPeoplePerDept); }

/// The tree-list in the style of the organisation trees.
struct TreeList {
    static constexpr const char* kName = "TreeList";
    // Declared first and so destroyed last: the frame, and the control in it, are closed after the
    // probe and the ids are gone. The benchmark templates use this struct and Generic through the
    // same member names, with no common base class, so a method added for a benchmark is needed in
    // both.
    std::unique_ptr<wxFrame, void (*)(wxFrame*)> frame{nullptr, CloseFrame};
    // Owned by the frame as its child window; it must not be deleted here.
    dax::wxTreeListCtrl* tree = nullptr;
    wxTreeItemId root;
    std::vector<wxTreeItemId> people;
    PaintProbe probe;

    // The inner window does the painting and takes the input, so the probe and the synthetic
    // events go there and not to the outer control.
    wxWindow* Area() const { return tree->GetMainWindow(); }
    void Create() {
        frame.reset(new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(340, 660)));
        tree = new dax::wxTreeListCtrl(frame.get(), wxID_ANY, wxPoint(0, 0), wxSize(320, 620),
                                       0xC0202864L);
        tree->AddColumn("name", 300);
        frame->Show();
        auto* area = tree->GetMainWindow();
        // Attached before the events are pumped, so paints handled from here on go through the
        // probe. The lambda captures the window pointer and not this struct, because the handler
        // lives as long as the window.
        probe.Attach(area, [area](wxPaintEvent& e) { area->OnPaint(e); });
        Pump();
    }
    // Expects an empty tree, since it adds the root. The division rounds down: 1,050 gives 10
    // departments and 1,000 people, and fewer than 100 gives the root alone.
    void Build(int n) {
        root = tree->AddRoot("root");
        people.clear();
        for (int d = 0; d < n / kPeoplePerDept; ++d) {
            wxTreeItemId dept = tree->AppendItem(root, DeptName(d));
            for (int p = 0; p < kPeoplePerDept; ++p) people.push_back(tree->AppendItem(dept, PersonName(d, p)));
        }
    }
    // Marks the window dirty and calls its idle handler directly, so the work falls inside the
    // call being timed instead of at some later idle moment.
    void Layout() {
        tree->GetMainWindow()->SetDirty();
        wxIdleEvent idle;
        tree->GetMainWindow()->OnIdle(idle);
    }
    // Includes the layout, so timing this one call covers both expanding and laying out.
    void ExpandAll() {
        tree->ExpandAll(root);
        Layout();
    }
    void ScrollTo(double fraction) {
        int w = 0, h = 0;
        tree->GetMainWindow()->GetVirtualSize(&w, &h);
        int xu = 0, yu = 0;
        tree->GetMainWindow()->GetScrollPixelsPerUnit(&xu, &yu);
        // The virtual height is in pixels but Scroll takes scroll units: with a height of 20,000,
        // a unit of 20 and a fraction of 0.5 the target is unit 500. A unit of 0 means no vertical
        // scrolling, and the check avoids dividing by it.
        tree->GetMainWindow()->Scroll(0, yu ? static_cast<int>(fraction * h / yu) : 0);
    }
    void ScrollLines(int n) { tree->GetMainWindow()->ScrollLines(n); }
    wxTreeItemId AddBigDept() {
        wxTreeItemId dept = tree->AppendItem(root, "Big");
        // The fixed seed gives the same 5,000 names in the same order for both controls and in
        // each run. Generic::AddBigDept must keep the same seed and format, or the sorts are not
        // comparable.
        std::mt19937 rng(7);
        for (int i = 0; i < kSortChildren; ++i)
            tree->AppendItem(dept, wxString::Format("Name %08u", static_cast<unsigned>(rng())));
        return dept;
    }
    void Sort(const wxTreeItemId& id) { tree->SortChildren(id); }
    // No item built here has this text, so the search cannot end early on a match.
    bool FindMiss() { return tree->FindItem(root, "Nobody at all").IsOk(); }
    void SetText(const wxTreeItemId& id, const wxString& text) { tree->SetItemText(id, text); }
    void DeleteAll() { tree->DeleteRoot(); }
    // Sets the current item as well as the selection, which takes two calls here and one in
    // Generic.
    void Select(const wxTreeItemId& id) {
        tree->SelectItem(id);
        tree->GetMainWindow()->SetCurItem(id);
    }
    // Follows the wx order for a key press: the char event is sent only if no handler consumed the
    // key-down event. Returns whether either of the two was handled.
    bool Key(int code) {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = code;
        down.SetEventObject(Area());
        if (Area()->GetEventHandler()->ProcessEvent(down)) return true;
        wxKeyEvent chr(wxEVT_CHAR);
        chr.m_keyCode = code;
        chr.SetEventObject(Area());
        return Area()->GetEventHandler()->ProcessEvent(chr);
    }
};

/// wx's generic tree with the same data as a one-column tree.
struct Generic {
    static constexpr const char* kName = "wxGenericTreeCtrl";
    std::unique_ptr<wxFrame, void (*)(wxFrame*)> frame{nullptr, CloseFrame};
    wxGenericTreeCtrl* tree = nullptr;
    wxTreeItemId root;
    std::vector<wxTreeItemId> people;
    PaintProbe probe;

    wxWindow* Area() const { return tree; }
    void Create() {
        frame.reset(new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(340, 660)));
        tree = new wxGenericTreeCtrl(frame.get(), wxID_ANY, wxPoint(0, 0), wxSize(320, 620),
                                     wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_MULTIPLE |
                                         wxTR_FULL_ROW_HIGHLIGHT | wxTR_NO_BUTTONS);
        frame->Show();
        // A local copy of the pointer keeps the handler independent of this struct, which is gone
        // before the window is deleted.
        wxGenericTreeCtrl* t = tree;
        probe.Attach(tree, [t](wxPaintEvent& e) { t->OnPaint(e); });
        Pump();
    }
    void Build(int n) {
        root = tree->AddRoot("root");
        people.clear();
        for (int d = 0; d < n / kPeoplePerDept; ++d) {
            wxTreeItemId dept = tree->AppendItem(root, DeptName(d));
            for (int p = 0; p < kPeoplePerDept; ++p) people.push_back(tree->AppendItem(dept, PersonName(d, p)));
        }
    }
    // Runs the control's idle step by hand, where it does its deferred layout. Unlike
    // TreeList::Layout, nothing here marks the control dirty first.
    void Layout() { tree->OnInternalIdle(); }
    // The root is hidden by the window style, and the data has just two levels below it, so
    // expanding the root's direct children makes every person visible.
    void ExpandAll() {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(root, cookie); c.IsOk(); c = tree->GetNextChild(root, cookie))
            tree->Expand(c);
        Layout();
    }
    void ScrollTo(double fraction) {
        int w = 0, h = 0;
        tree->GetVirtualSize(&w, &h);
        int xu = 0, yu = 0;
        tree->GetScrollPixelsPerUnit(&xu, &yu);
        tree->Scroll(0, yu ? static_cast<int>(fraction * h / yu) : 0);
    }
    void ScrollLines(int n) { tree->ScrollLines(n); }
    wxTreeItemId AddBigDept() {
        wxTreeItemId dept = tree->AppendItem(root, "Big");
        std::mt19937 rng(7);
        for (int i = 0; i < kSortChildren; ++i)
            tree->AppendItem(dept, wxString::Format("Name %08u", static_cast<unsigned>(rng())));
        return dept;
    }
    void Sort(const wxTreeItemId& id) { tree->SortChildren(id); }
    // The generic tree has no search: a client walks it.
    bool FindMiss() {
        // An explicit stack instead of recursion: each item is taken off, compared, and replaced
        // by its children, so every item is visited once, the last child first. For 1,000 people
        // that is 1,011 text comparisons.
        std::vector<wxTreeItemId> stack{root};
        while (!stack.empty()) {
            wxTreeItemId id = stack.back();
            stack.pop_back();
            if (tree->GetItemText(id) == "Nobody at all") return true;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId c = tree->GetFirstChild(id, cookie); c.IsOk(); c = tree->GetNextChild(id, cookie))
                stack.push_back(c);
        }
        return false;
    }
    void SetText(const wxTreeItemId& id, const wxString& text) { tree->SetItemText(id, text); }
    void DeleteAll() { tree->DeleteAllItems(); }
    void Select(const wxTreeItemId& id) { tree->SelectItem(id); }
    bool Key(int code) {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = code;
        down.SetEventObject(tree);
        if (tree->GetEventHandler()->ProcessEvent(down)) return true;
        wxKeyEvent chr(wxEVT_CHAR);
        chr.m_keyCode = code;
        chr.SetEventObject(tree);
        return tree->GetEventHandler()->ProcessEvent(chr);
    }
};

// Runs the callable once and returns the elapsed seconds, the unit SetIterationTime expects.
template <class T>
double Seconds(T&& fn) {
    const auto start = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <class Tree>
std::unique_ptr<Tree> Ready(int n, bool expand = true) {
    auto t = std::make_unique<Tree>();
    t->Create();
    t->Build(n);
    if (expand) t->ExpandAll();
    t->Layout();
    // Leaves the first paint behind, untimed, so the benchmarks start from a control that has
    // already been drawn.
    t->probe.Repaint(t->Area());
    return t;
}

/// Builds (and lays out) the tree once and drops it, untimed: each control is
/// then timed on a heap that already held a tree of that size and with the
/// texts' glyphs already cached, whichever control ran before it (the first
/// of a pair otherwise pays for both, and the second reuses them).
template <class Tree>
void Warm(int n, bool layout) {
    Tree t;
    t.Create();
    t.Build(n);
    // Expanding includes the layout. BM_Build passes false, as it times neither.
    if (layout) t.ExpandAll();
    t.DeleteAll();
}

template <class Tree>
void BM_Build(benchmark::State& state) {
    Warm<Tree>(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        Tree t;
        t.Create();
        // Bytes the allocator has handed out, read right before and after the build so that
        // creating the window is not counted.
        const size_t before = mallinfo2().uordblks;
        state.SetIterationTime(Seconds([&] { t.Build(static_cast<int>(state.range(0))); }));
        const size_t after = mallinfo2().uordblks;
        // Divided by the number of people, so the root and the departments are spread over them:
        // growth of 200,000 bytes for 1,000 people reads as 200. Each iteration overwrites the
        // counter, so the last one is reported.
        state.counters["bytes_per_item"] =
            static_cast<double>(after - before) / static_cast<double>(state.range(0));
        t.DeleteAll();
    }
}

template <class Tree>
void BM_FirstLayout(benchmark::State& state) {
    Warm<Tree>(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        // A new tree for each iteration, because expanding one that is already expanded would not
        // measure a first layout.
        Tree t;
        t.Create();
        t.Build(static_cast<int>(state.range(0)));
        state.SetIterationTime(Seconds([&] { t.ExpandAll(); }));
        t.DeleteAll();
    }
}

template <class Tree>
void BM_Paint(benchmark::State& state) {
    auto t = Ready<Tree>(static_cast<int>(state.range(0)));
    // The second argument is a percentage, so 50 becomes 0.5. Dividing by 100.0 keeps the
    // fraction, which an integer division would drop.
    const double fraction = state.range(1) / 100.0;
    t->ScrollTo(fraction);
    // Absorbs the paint caused by the scroll, so the timed repaints all show the same settled
    // position.
    t->probe.Repaint(t->Area());
    for (auto _ : state) state.SetIterationTime(t->probe.Repaint(t->Area()));
    t->DeleteAll();
}

template <class Tree>
void BM_ScrollStep(benchmark::State& state) {
    auto t = Ready<Tree>(static_cast<int>(state.range(0)));
    t->ScrollTo(0.5);
    t->probe.Repaint(t->Area());
    int direction = 1;
    for (auto _ : state) {
        const double call = Seconds([&] { t->ScrollLines(direction); });
        // One line down, then one line up: the view stays around the middle of the tree however
        // many iterations run.
        direction = -direction;
        // Adds the scroll call and the paint it caused; the wait between the two is left out.
        state.SetIterationTime(call + t->probe.Next(t->Area()));
    }
    t->DeleteAll();
}

template <class Tree>
void BM_Click(benchmark::State& state) {
    auto t = Ready<Tree>(static_cast<int>(state.range(0)));
    t->ScrollTo(0.5);
    t->probe.Repaint(t->Area());
    int row = 0;
    for (auto _ : state) {
        // Cycles through ten heights 20 pixels apart, from y = 30 to y = 210, so consecutive
        // clicks land on different points: iteration 13 clicks at y = 90. Coordinates are relative
        // to the Area window.
        const wxPoint pt(60, 30 + 20 * (row++ % 10));
        const double call = Seconds([&] {
            // Press and release are both timed as one click. They go straight to the window's
            // event handler, so the real pointer plays no part.
            for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
                wxMouseEvent event(type);
                event.SetPosition(pt);
                event.SetLeftDown(type == wxEVT_LEFT_DOWN);
                event.SetEventObject(t->Area());
                t->Area()->GetEventHandler()->ProcessEvent(event);
            }
        });
        state.SetIterationTime(call + t->probe.Next(t->Area()));
    }
    t->DeleteAll();
}

template <class Tree>
void BM_NavigationKey(benchmark::State& state) {
    auto t = Ready<Tree>(static_cast<int>(state.range(0)));
    // The middle person is the first of a department: with 1,000 people it is index 500, the start
    // of department 5. Twenty steps down therefore stay among that department's people.
    const size_t start = t->people.size() / 2;
    t->Select(t->people[start]);
    t->probe.Repaint(t->Area());
    int step = 0;
    for (auto _ : state) {
        // Twenty presses down, then twenty up: steps 0 to 19 give Down, 20 to 39 give Up, and so
        // on. The position stays near the start instead of drifting through the tree.
        const int code = (step++ / 20) % 2 ? WXK_UP : WXK_DOWN;
        const double call = Seconds([&] { t->Key(code); });
        state.SetIterationTime(call + t->probe.Next(t->Area()));
    }
    t->DeleteAll();
}

template <class Tree>
void BM_Sort5000(benchmark::State& state) {
    // The departments stay collapsed. The size argument sets only the tree around the sorted
    // department, which has 5,000 children at each size.
    auto t = Ready<Tree>(static_cast<int>(state.range(0)), false);
    const wxTreeItemId big = t->AddBigDept();
    for (auto _ : state) state.SetIterationTime(Seconds([&] { t->Sort(big); }));
    t->DeleteAll();
}

template <class Tree>
void BM_FindMiss(benchmark::State& state) {
    auto t = Ready<Tree>(static_cast<int>(state.range(0)));
    // DoNotOptimize keeps the compiler from discarding a search whose result is otherwise unused.
    for (auto _ : state) state.SetIterationTime(Seconds([&] { benchmark::DoNotOptimize(t->FindMiss()); }));
    t->DeleteAll();
}

template <class Tree>
void BM_TextUpdates1000(benchmark::State& state) {
    auto t = Ready<Tree>(static_cast<int>(state.range(0)));
    // Spreads the updates evenly over the tree: 10,000 people give a stride of 10, 100,000 a
    // stride of 100. The lower limit of 1 keeps the loop moving forward when there are fewer than
    // 1,000 people.
    const size_t stride = std::max<size_t>(1, t->people.size() / 1000);
    int round = 0;
    for (auto _ : state) {
        // Alternates so that each round writes texts different from those of the round before; a
        // control could otherwise skip an unchanged text.
        const wxString suffix = (round++ % 2) ? " (away)" : " (online)";
        state.SetIterationTime(Seconds([&] {
            // The second condition caps the work at 1,000 updates where the division rounded down:
            // 1,500 people give a stride of 1, and the loop stops at index 1,000.
            for (size_t i = 0; i < t->people.size() && i / stride < 1000; i += stride)
                t->SetText(t->people[i], wxString::Format("Person %zu", i) + suffix);
        }));
    }
    t->DeleteAll();
}

template <class Tree>
void BM_DeleteAll(benchmark::State& state) {
    for (auto _ : state) {
        // Deleting uses up the tree, so each iteration prepares a new one, expanded and painted,
        // outside the timed call.
        auto t = Ready<Tree>(static_cast<int>(state.range(0)));
        state.SetIterationTime(Seconds([&] { t->DeleteAll(); }));
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 10000, 100000}) b->Arg(n);
}
// The second argument is the scroll position in percent that BM_Paint reads, giving names that end
// in, for example, /100000/50.
void PaintSizes(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 10000, 100000})
        for (int at : {0, 50, 99}) b->Args({n, at});
}

// Registers the same benchmark for both controls, one after the other. Manual time means that only
// what SetIterationTime receives counts, so the setup inside the loops stays out of the result.
// The last statement has no semicolon because the place of use supplies it.
#define TREE_BENCH(fn, args, iters)                                                         \
    BENCHMARK_TEMPLATE(fn, TreeList)->Apply(args)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iters); \
    BENCHMARK_TEMPLATE(fn, Generic)->Apply(args)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iters)

// A build of 1,000 items takes a millisecond or two: in two runs one
// scheduler hiccup decided the figure; smaller trees are built more often.
#define TREE_BUILD(n, iters)                                                                                   \
    BENCHMARK_TEMPLATE(BM_Build, TreeList)->Arg(n)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iters); \
    BENCHMARK_TEMPLATE(BM_Build, Generic)->Arg(n)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iters)

TREE_BUILD(1000, 20);
TREE_BUILD(10000, 6);
TREE_BUILD(100000, 2);
TREE_BENCH(BM_FirstLayout, Sizes, 2);
TREE_BENCH(BM_Paint, PaintSizes, 10);
TREE_BENCH(BM_ScrollStep, Sizes, 20);
TREE_BENCH(BM_Click, Sizes, 20);
// Forty iterations are one full cycle of twenty keys down and twenty up.
TREE_BENCH(BM_NavigationKey, Sizes, 40);
TREE_BENCH(BM_Sort5000, Sizes, 3);
TREE_BENCH(BM_FindMiss, Sizes, 3);
TREE_BENCH(BM_TextUpdates1000, Sizes, 3);
TREE_BENCH(BM_DeleteAll, Sizes, 2);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    // The initialiser of the constant runs these calls before main. The strings repeat the
    // function, template argument and size of the registered benchmarks, so renaming a struct or
    // changing a size above means changing them here too.
    talvix::bench::TargetRatio("treelist-build-1000", "BM_Build<TreeList>/1000", "BM_Build<Generic>/1000", 1.5);
    talvix::bench::TargetRatio("treelist-first-layout-1000", "BM_FirstLayout<TreeList>/1000", "BM_FirstLayout<Generic>/1000", 1.5);
    talvix::bench::TargetRatio("treelist-sort-1000", "BM_Sort5000<TreeList>/1000", "BM_Sort5000<Generic>/1000", 1.2);
    talvix::bench::TargetRatio("treelist-scroll-1000", "BM_ScrollStep<TreeList>/1000", "BM_ScrollStep<Generic>/1000", 1.2);
    // The part after the colon is the name of the counter that BM_Build sets. A ratio of 1.0
    // allows no more memory per item than the generic control uses.
    talvix::bench::TargetRatio("treelist-bytes-per-item-1000", "BM_Build<TreeList>/1000:bytes_per_item", "BM_Build<Generic>/1000:bytes_per_item", 1.0);
    talvix::bench::TargetRatio("treelist-build-10000", "BM_Build<TreeList>/10000", "BM_Build<Generic>/10000", 1.5);
    talvix::bench::TargetRatio("treelist-first-layout-10000", "BM_FirstLayout<TreeList>/10000", "BM_FirstLayout<Generic>/10000", 1.5);
    talvix::bench::TargetRatio("treelist-sort-10000", "BM_Sort5000<TreeList>/10000", "BM_Sort5000<Generic>/10000", 1.2);
    talvix::bench::TargetRatio("treelist-scroll-10000", "BM_ScrollStep<TreeList>/10000", "BM_ScrollStep<Generic>/10000", 1.2);
    talvix::bench::TargetRatio("treelist-bytes-per-item-10000", "BM_Build<TreeList>/10000:bytes_per_item", "BM_Build<Generic>/10000:bytes_per_item", 1.0);
    talvix::bench::TargetRatio("treelist-build-100000", "BM_Build<TreeList>/100000", "BM_Build<Generic>/100000", 1.5);
    talvix::bench::TargetRatio("treelist-first-layout-100000", "BM_FirstLayout<TreeList>/100000", "BM_FirstLayout<Generic>/100000", 1.5);
    talvix::bench::TargetRatio("treelist-sort-100000", "BM_Sort5000<TreeList>/100000", "BM_Sort5000<Generic>/100000", 1.2);
    talvix::bench::TargetRatio("treelist-scroll-100000", "BM_ScrollStep<TreeList>/100000", "BM_ScrollStep<Generic>/100000", 1.2);
    talvix::bench::TargetRatio("treelist-bytes-per-item-100000", "BM_Build<TreeList>/100000:bytes_per_item", "BM_Build<Generic>/100000:bytes_per_item", 1.0);
    // From here the limits are absolute and do not depend on the generic control. They are in
    // milliseconds, the unit TREE_BENCH sets.
    talvix::bench::TargetBound("treelist-click-100000-ms", "BM_Click<TreeList>/100000", 16);
    talvix::bench::TargetBound("treelist-navigationkey-100000-ms", "BM_NavigationKey<TreeList>/100000", 16);
    // The last number of the benchmark name must be one of the scroll positions in PaintSizes.
    talvix::bench::TargetBound("treelist-paint-100000-0-ms", "BM_Paint<TreeList>/100000/0", 16);
    talvix::bench::TargetBound("treelist-paint-100000-50-ms", "BM_Paint<TreeList>/100000/50", 16);
    talvix::bench::TargetBound("treelist-paint-100000-99-ms", "BM_Paint<TreeList>/100000/99", 16);
    return true;
}();

// By now the static initialisers above have registered the benchmarks and the targets, so only the
// run is left to start.
int main(int argc, char** argv) { return talvix::bench::RunGuiBenchmarks(argc, argv); }
