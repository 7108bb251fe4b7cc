// Items, columns, structure changes, sorting and finding.
#include "treelist_fixture.h"

#include <functional>

#include <wx/imaglist.h>

namespace treelisttest {
namespace {

// Builds a tree list control through the fixture's Make and checks its columns, items, events,
// sorting, search, layout, painting and header mouse handling. A test fills `tree`, acts on it,
// then reads it back, counts the events seen or inspects the drawing area behind area(). Layout
// and painting are forced with Relayout, PaintNow or an idle event passed in by hand, so results
// can be checked at a known moment. Make has to come before `tree` or area() is used: Model tests
// call it themselves, Header calls it in SetUp, and Styles passes it the style of the current
// parameter.
class Model : public TreeFixture {};

TEST_F(Model, ColumnEdgeCases) {
    Make(wxTR_HAS_BUTTONS, 2);
    wxTreeListColumnInfo info("x", 50);
    tree->InsertColumn(tree->GetColumnCount(), info);  // at the count: refused
    EXPECT_EQ(tree->GetColumnCount(), 2);
    // An insert index must name an existing column: with two columns, 2 is refused and 0 puts the
    // new column in front.
    tree->InsertColumn(0, info);
    EXPECT_EQ(tree->GetColumnCount(), 3);
    EXPECT_EQ(tree->GetColumnText(0), "x");
    // Make gives its columns a width of 120, so the header is now 290 wide; removing the 50 pixel
    // column below brings it to 240.
    EXPECT_EQ(tree->GetHeaderWindow()->GetWidth(), 50 + 120 + 120);

    // Hiding the main column is ignored, so it still reports as shown.
    tree->SetColumnShown(tree->GetMainColumn(), false);
    EXPECT_TRUE(tree->IsColumnShown(tree->GetMainColumn()));
    tree->SetColumnImage(-1, 5);
    EXPECT_EQ(tree->GetColumnImage(-1), -1);
    tree->GetColumn(99).SetText("changed");  // out of range writes go nowhere
    EXPECT_EQ(tree->GetColumn(99).GetText(), "");
    // Reads out of range answer with fixed values instead of failing: an empty text, width -1,
    // alignment 0.
    EXPECT_EQ(tree->GetColumnWidth(99), -1);
    EXPECT_EQ(tree->GetColumnAlignment(99), 0);
    tree->RemoveColumn(0);
    EXPECT_EQ(tree->GetHeaderWindow()->GetWidth(), 240);
    // Two columns are left here, so 5 names none and the main column stays a valid index.
    tree->SetMainColumn(5);
    EXPECT_EQ(tree->GetMainColumn(), 0);
}

TEST_F(Model, DefaultLayoutSharesTheWidth) {
    Make(wxTR_HAS_BUTTONS, 3, wxSize(100, 200));
    tree->useDefaultLayout = true;
    tree->AddRoot("r");
    // The frame stretches its only child: widen or narrow it until the item
    // area is 100 pixels wide.
    frame->SetClientSize(frame->GetClientSize() + wxSize(100 - area()->GetClientSize().x, 0));
    // The new size may arrive only after pending events have run. The widths expected below hold
    // for exactly 100 pixels, so the test stops here if that width is not reached.
    ASSERT_TRUE(talvix::test::PumpUntil([&] { return area()->GetClientSize().x == 100; }, talvix::test::kSlowWaitMs))
        << area()->GetClientSize().x;
    Relayout();
    EXPECT_GE(tree->layoutCalls, 1);
    int w = 0, h = 0;
    area()->GetVirtualSize(&w, &h);
    ASSERT_EQ(w, 100);
    // The three columns share 100 pixels by whole division, 100 / 3 = 33, and the last one takes
    // the remainder: 33 + 33 + 34 = 100. No pixel is left uncovered.
    EXPECT_EQ(tree->GetColumnWidth(0), 33);
    EXPECT_EQ(tree->GetColumnWidth(1), 33);
    EXPECT_EQ(tree->GetColumnWidth(2), 34);
}

TEST_F(Model, NoHeaderPutsTheAreaAtTheTop) {
    Make(wxTR_HAS_BUTTONS | wxTR_NO_HEADER, 1);
    EXPECT_FALSE(tree->GetHeaderWindow()->IsShown());
    // Without a header the area starts one pixel down and takes the rest of the client height,
    // hence the 1 in both checks.
    EXPECT_EQ(area()->GetPosition().y, 1);
    EXPECT_EQ(area()->GetSize().y, tree->GetClientSize().y - 1);
}

TEST_F(Model, IndentHasAFloor) {
    Make(wxTR_HAS_BUTTONS, 1);
    // 16 is the smallest indent: 10 and 15 are raised to it, 16 is kept as it is and 40 passes
    // unchanged.
    struct Case { unsigned set; unsigned want; } cases[] = {{10, 16}, {15, 16}, {16, 16}, {40, 40}};
    for (const auto& c : cases) {
        tree->SetIndent(c.set);
        EXPECT_EQ(tree->GetIndent(), c.want) << c.set;
    }
}

TEST_F(Model, ItemTextsFollowTheColumnRules) {
    Make(wxTR_HAS_BUTTONS, 3);
    wxTreeItemId root = tree->AddRoot("root");
    // A tree has one root. A second AddRoot adds nothing and returns an invalid id.
    EXPECT_FALSE(tree->AddRoot("second").IsOk());
    wxTreeItemId a = Add(root, "a");
    tree->SetItemText(a, 2, "third");
    // With three columns, 7 is out of range: the write is dropped and the read below gives an
    // empty text. An invalid item also reads as empty.
    tree->SetItemText(a, 7, "ignored");
    EXPECT_EQ(tree->GetItemText(a), "a");
    EXPECT_EQ(tree->GetItemText(a, 1), "");
    EXPECT_EQ(tree->GetItemText(a, 2), "third");
    EXPECT_EQ(tree->GetItemText(a, 7), "");
    EXPECT_EQ(tree->GetItemText(wxTreeItemId(), 0), "");
    // Pictures are kept per column. Only column 1 gets one, so column 2 still answers -1, the
    // value for no picture, as does an invalid item.
    tree->SetItemImage(a, 1, 4, wxTreeItemIcon_Normal);
    EXPECT_EQ(tree->GetItemImage(a, 1), 4);
    EXPECT_EQ(tree->GetItemImage(a, 2), -1);
    EXPECT_EQ(tree->GetItemImage(wxTreeItemId()), -1);
}

TEST_F(Model, VirtualTextComesFromTheDerivedTree) {
    Make(wxTR_HAS_BUTTONS | wxTR_VIRTUAL_TEXT, 2);
    wxTreeItemId root = tree->AddRoot("root", -1, -1, new NameData("boss"));
    // The text "stored" is never what comes back: in this style GetItemText gives the name in the
    // item's data, a slash and the column, so column 1 reads "ann/1".
    wxTreeItemId a = tree->AppendItem(root, "stored", -1, -1, new NameData("ann"));
    EXPECT_EQ(tree->GetItemText(a), "ann/0");
    EXPECT_EQ(tree->GetItemText(a, 1), "ann/1");
    EXPECT_GT(tree->textCalls, 0);
    // The search compares the same supplied text, so it finds "ann/0" in the main column.
    EXPECT_EQ(tree->FindItem(root, "ann/0").m_pItem, a.m_pItem);
}

TEST_F(Model, DataChangeIsAnnouncedAndDataOwned) {
    Make(wxTR_HAS_BUTTONS, 1);
    wxTreeItemId root = tree->AddRoot("root");
    auto* data = new NameData("x");
    // The tree owns the data from here on, so the test must not delete it, nor use `data` after
    // the second SetItemData below.
    tree->SetItemData(root, data);
    EXPECT_EQ(tree->GetItemData(root), data);
    ASSERT_EQ(Count(wxEVT_COMMAND_TREE_ITEM_DATACHG), 1);
    tree->SetItemData(root, new NameData("y"));  // the first is freed
    // The cast is valid because this test attaches nothing but NameData to the root.
    EXPECT_EQ(static_cast<NameData*>(tree->GetItemData(root))->name, "y");
}

TEST_F(Model, InsertPositions) {
    Make(wxTR_HAS_BUTTONS, 1);
    wxTreeItemId root = tree->AddRoot("root");
    wxTreeItemId other = Add(root, "b");
    wxTreeItemId inner = Add(other, "inner");
    // Each entry holds the root's direct children after one more insertion. The steps build on
    // each other, so neither the entries nor the calls below can be reordered alone.
    struct Step { const char* what; std::vector<wxString> want; } steps[] = {
        {"append c", {"b", "c"}},
        {"prepend a", {"a", "b", "c"}},
        {"after b", {"a", "b", "b2", "c"}},
        {"after a foreign item", {"front", "a", "b", "b2", "c"}},
        {"at index 1", {"front", "one", "a", "b", "b2", "c"}},
    };
    Add(root, "c");
    EXPECT_EQ(ChildTexts(root), steps[0].want);
    tree->PrependItem(root, "a");
    EXPECT_EQ(ChildTexts(root), steps[1].want);
    // Given an item as position, the new one goes right after it: "b2" follows "b".
    tree->InsertItem(root, other, "b2");
    EXPECT_EQ(ChildTexts(root), steps[2].want);
    // `inner` is a child of "b", not of the root, so it is no valid predecessor here and the new
    // item goes to the front.
    tree->InsertItem(root, inner, "front");
    EXPECT_EQ(ChildTexts(root), steps[3].want);
    // As size_t the position is an index, and the new item takes that place: "one" lands between
    // "front" and "a". An index past the end, like 99 below, inserts nothing and returns an
    // invalid id.
    tree->InsertItem(root, size_t(1), "one");
    EXPECT_EQ(ChildTexts(root), steps[4].want);
    EXPECT_FALSE(tree->InsertItem(root, size_t(99), "beyond").IsOk());
    // The seven are b, inner, c, a, b2, front and one. The root is not counted.
    EXPECT_EQ(tree->GetCount(), 7u);
}

TEST_F(Model, DeleteSendsEventsAndCounts) {
    Make(wxTR_HAS_BUTTONS, 1);
    wxTreeItemId root = tree->AddRoot("root");
    wxTreeItemId a = Add(root, "a");
    Add(a, "a1");
    Add(a, "a2");
    wxTreeItemId b = Add(root, "b");
    EXPECT_EQ(tree->GetCount(), 4u);
    tree->Delete(root);  // the root cannot go this way
    EXPECT_EQ(tree->GetCount(), 4u);
    tree->Delete(a);
    // Deleting an item announces its whole subtree: one event each for a, a1 and a2. That takes
    // the count from 4 to 1.
    EXPECT_EQ(Count(wxEVT_TREE_DELETE_ITEM), 3);
    EXPECT_EQ(tree->GetCount(), 1u);
    EXPECT_EQ(ChildTexts(root), std::vector<wxString>{"b"});
    // Resetting the root removes its children but keeps the root itself, which is why DeleteRoot
    // still has something to delete.
    tree->CollapseAndReset(root);
    EXPECT_EQ(tree->GetCount(), 0u);
    (void)b;
    tree->DeleteRoot();
    EXPECT_FALSE(tree->GetRootItem().IsOk());
    // Three events from deleting a, one for b when the root was reset and one for the root.
    EXPECT_EQ(Count(wxEVT_TREE_DELETE_ITEM), 5);
}

TEST_F(Model, MoveReparentsAndRefusesCycles) {
    Make(wxTR_HAS_BUTTONS, 1);
    wxTreeItemId root = tree->AddRoot("root");
    wxTreeItemId a = Add(root, "a");
    wxTreeItemId a1 = Add(a, "a1");
    wxTreeItemId b = Add(root, "b");
    wxTreeListItem* oldParent = nullptr;
    wxTreeListItem* newParent = nullptr;
    std::unique_ptr<wxEvent> queued;
    tree->Bind(wxEventTypeTag<wxTreeEvent>(wxEVT_COMMAND_TREE_ITEM_MOVE), [&](wxTreeEvent& e) {
        auto& ours = static_cast<wxTreeListItemEvent&>(e);
        oldParent = ours.GetOldParent();
        newParent = ours.GetNewParent();
        // The clone is kept so that it can be inspected after the handler has returned and the
        // moves are done.
        queued.reset(e.Clone());
        // Skipping lets the event go on to other handlers instead of ending here.
        e.Skip();
    });
    struct Case { wxTreeItemId item, parent; bool moves; } cases[] = {
        {a, a1, false},    // into its own subtree
        {a, a, false},     // onto itself
        {root, b, false},  // the root stays
        {a1, b, true},
    };
    // The refused moves come first because they need a1 below a; the last case takes it away from
    // there. A refused move must leave the old parent in place, and for the root that is an
    // invalid id.
    for (const auto& c : cases) {
        wxTreeItemId before = tree->GetItemParent(c.item);
        tree->Move(c.item, c.parent);
        EXPECT_EQ(tree->GetItemParent(c.item) == c.parent, c.moves);
        if (!c.moves) {
            EXPECT_EQ(tree->GetItemParent(c.item), before);
        }
    }
    // Four attempts, one event: a refused move is not announced.
    EXPECT_EQ(Count(wxEVT_COMMAND_TREE_ITEM_MOVE), 1);
    EXPECT_EQ(oldParent, Item(a));
    EXPECT_EQ(newParent, Item(b));
    ASSERT_TRUE(queued);
    auto* copy = static_cast<wxTreeListItemEvent*>(queued.get());
    // A clone drops both parent pointers, so a copy that outlives the items cannot lead to a
    // deleted one. Handlers that need the parents must read them from the original event.
    EXPECT_EQ(copy->GetOldParent(), nullptr);
    EXPECT_EQ(copy->GetNewParent(), nullptr);
}

TEST_F(Model, SortUsesTheDerivedComparison) {
    Make(wxTR_HAS_BUTTONS, 1);
    wxTreeItemId root = tree->AddRoot("root");
    for (const char* t : {"b", "C", "a", "c"}) Add(root, t);
    struct Case { bool reverse; std::vector<wxString> want; } cases[] = {
        {false, {"C", "a", "b", "c"}},  // ordinal: upper case first
        {true, {"c", "b", "a", "C"}},
    };
    for (const auto& c : cases) {
        // The derived comparison reads this flag, so the same SortChildren call yields both
        // orders.
        tree->reverse = c.reverse;
        tree->SortChildren(root);
        EXPECT_EQ(ChildTexts(root), c.want);
    }
    EXPECT_GT(tree->compareCalls, 0);
    // A sort started from inside a comparison returns at once.
    wxTreeItemId x = Add(root, "x");
    Add(x, "2");
    Add(x, "1");
    // While the root's children are being compared, the derived comparison asks for a sort of x.
    // That inner call does nothing, so x keeps "2" before "1", the order of insertion.
    tree->nestedSortTarget = x;
    tree->reverse = false;
    tree->SortChildren(root);
    EXPECT_EQ(ChildTexts(x), (std::vector<wxString>{"2", "1"}));
}

TEST_F(Model, FindWrapsAround) {
    Make(wxTR_HAS_BUTTONS, 1);
    wxTreeItemId root = tree->AddRoot("root");
    wxTreeItemId alpha = Add(root, "Alpha");
    wxTreeItemId beta = Add(root, "beta");
    wxTreeItemId inner = Add(beta, "alps");
    struct Case { wxTreeItemId start; const char* text; int mode; wxTreeItemId want; } cases[] = {
        {root, "beta", 0, beta},
        {beta, "Alpha", 0, alpha},                                   // wraps to the root
        {inner, "alp", wxTL_MODE_FIND_PARTIAL | wxTL_MODE_FIND_NOCASE, alpha},
        {alpha, "alps", wxTL_MODE_NAV_EXPANDED, wxTreeItemId()},     // collapsed parent
        {alpha, "alps", 0, inner},
        {alpha, "nobody", 0, wxTreeItemId()},
        {wxTreeItemId(), "root", 0, root},
    };
    // The walk begins after the start item, which is why "alp" from `inner` ("alps") passes over
    // `inner`, wraps and stops at "Alpha". Without a start the root itself is tested as well. No
    // match gives an invalid id, whose m_pItem equals that of a default wxTreeItemId.
    for (const auto& c : cases)
        EXPECT_EQ(tree->FindItem(c.start, c.text, c.mode).m_pItem, c.want.m_pItem) << c.text;
}

TEST_F(Model, FindInHiddenRootSkipsTheFirstTopLevelItem) {
    Make(wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT_ROW, 1);
    wxTreeItemId root = tree->AddRoot("root");
    wxTreeItemId first = Add(root, "first");
    wxTreeItemId second = Add(root, "second");
    wxTreeItemId third = Add(root, "third");
    // From the last item the walk starts again at the first top-level item...
    EXPECT_EQ(tree->FindItem(third, "first").m_pItem, first.m_pItem);
    // ...but a wrap after walking resumes at the second one.
    EXPECT_FALSE(tree->FindItem(second, "first").IsOk());
    EXPECT_EQ(tree->FindItem(first, "third").m_pItem, third.m_pItem);
    // Without a start item the first top-level item is itself compared, so it can be found.
    EXPECT_EQ(tree->FindItem(wxTreeItemId(), "first").m_pItem, first.m_pItem);
}

TEST_F(Model, ExpandAndCollapseWithVeto) {
    Make(wxTR_HAS_BUTTONS, 1);
    wxTreeItemId root = tree->AddRoot("root");
    wxTreeItemId a = Add(root, "a");
    Add(a, "a1");
    wxTreeItemId leaf = Add(root, "leaf");

    // The EXPANDING event is sent before the change and can stop it; EXPANDED follows only if the
    // item really opened.
    vetoes[wxEVT_TREE_ITEM_EXPANDING] = true;
    tree->Expand(a);
    EXPECT_FALSE(tree->IsExpanded(a));
    EXPECT_EQ(Count(wxEVT_TREE_ITEM_EXPANDED), 0);
    vetoes[wxEVT_TREE_ITEM_EXPANDING] = false;
    tree->Expand(a);
    EXPECT_TRUE(tree->IsExpanded(a));
    EXPECT_EQ(Count(wxEVT_TREE_ITEM_EXPANDED), 1);
    tree->Expand(leaf);  // nothing to expand
    // One EXPANDING from the vetoed try and one from the successful one. An item without children
    // sends none.
    EXPECT_EQ(Count(wxEVT_TREE_ITEM_EXPANDING), 2);

    vetoes[wxEVT_TREE_ITEM_COLLAPSING] = true;
    tree->Collapse(a);
    EXPECT_TRUE(tree->IsExpanded(a));
    vetoes[wxEVT_TREE_ITEM_COLLAPSING] = false;
    tree->Collapse(a);
    tree->Collapse(a);  // already collapsed: both events again
    // The vetoed collapse sent no COLLAPSED; the two later calls sent one each.
    EXPECT_EQ(Count(wxEVT_TREE_ITEM_COLLAPSED), 2);
    tree->Collapse(leaf);
    // The vetoed call and the two that went through make three; the leaf adds none.
    EXPECT_EQ(Count(wxEVT_TREE_ITEM_COLLAPSING), 3);
    tree->Toggle(a);
    EXPECT_FALSE(tree->IsExpanded(a));

    tree->ExpandAll(root);
    EXPECT_TRUE(tree->IsExpanded(a));
    // This marks the leaf as expandable although it has no child items, so Expand now takes effect
    // where it did nothing before.
    tree->SetItemHasChildren(leaf);
    tree->Expand(leaf);
    EXPECT_TRUE(tree->IsExpanded(leaf));
}

TEST_F(Model, WalkingTheTree) {
    Make(wxTR_HAS_BUTTONS, 1);
    wxTreeItemId root = tree->AddRoot("root");
    wxTreeItemId a = Add(root, "a");
    wxTreeItemId a1 = Add(a, "a1");
    wxTreeItemId b = Add(root, "b");
    // GetNext goes depth first and enters collapsed items too: root, a, a1, b, then an invalid id.
    EXPECT_EQ(tree->GetNext(root), a);
    EXPECT_EQ(tree->GetNext(a), a1);
    EXPECT_EQ(tree->GetNext(a1), b);
    EXPECT_FALSE(tree->GetNext(b).IsOk());
    EXPECT_EQ(tree->GetPrev(b), a);
    tree->Expand(root);
    // This walk skips what is not shown, so it goes from a straight to b and leaves out a1.
    EXPECT_EQ(tree->GetNextExpanded(a), b);  // a is collapsed
    void* cookie = nullptr;
    EXPECT_EQ(tree->GetLastChild(root, cookie), b);
    // The cookie of the last child is the child count: one step back is
    // the last child again.
    EXPECT_EQ(tree->GetPrevChild(root, cookie), b);
    EXPECT_EQ(tree->GetPrevChild(root, cookie), a);
    // By default the whole subtree counts (a, a1, b); with false only the direct children do (a,
    // b).
    EXPECT_EQ(tree->GetChildrenCount(root), 3u);
    EXPECT_EQ(tree->GetChildrenCount(root, false), 2u);
}

TEST_F(Model, HitTestFlags) {
    Make(wxTR_HAS_BUTTONS, 2);
    wxTreeItemId root = tree->AddRoot("root");
    wxTreeItemId a = Add(root, "a");
    Add(a, "a1");
    // The root must be open for a to have a row to hit, and a needs its child a1 to have a button.
    tree->Expand(root);
    const wxPoint label = LabelPoint(a);
    const wxPoint button = ButtonPoint(a);
    const int rowY = label.y;
    int flags = 0, column = -1;
    // Columns are 120 wide, so x = 130 lies in column 1, while x = 100 is still in column 0 but
    // right of the short label. The point at y = 300 is below the last row and x = -3 is left of
    // the area.
    struct Case { wxPoint pt; int flag; int column; bool hit; } cases[] = {
        {label, wxTREE_HITTEST_ONITEMLABEL, 0, true},
        {button, wxTREE_HITTEST_ONITEMBUTTON, 0, true},
        {wxPoint(130, rowY), wxTREE_HITTEST_ONCOLUMN, 1, true},
        {wxPoint(100, rowY), wxTREE_HITTEST_ONITEMRIGHT, 0, true},
        {wxPoint(10, 300), wxTREE_HITTEST_NOWHERE, -1, false},
        {wxPoint(-3, 10), wxTREE_HITTEST_TOLEFT, -1, false},
    };
    for (const auto& c : cases) {
        wxTreeItemId hit = area()->HitTest(c.pt, flags, column);
        EXPECT_EQ(hit.IsOk(), c.hit) << c.flag;
        // The flags are a bit set, so other bits may be set besides the expected one.
        EXPECT_TRUE(flags & c.flag) << c.flag << " got " << flags;
        // `column` keeps its value between the cases, so the -1 of a miss shows that HitTest
        // resets it: the case before the first miss left 0 there.
        EXPECT_EQ(column, c.column) << c.flag;
        if (c.hit) {
            EXPECT_EQ(hit, a);
        }
    }
}

// A relayout repaints the view only when what it shows changed, and rows
// added under closed branches need none: a fill of thousands of rows into
// closed branches must not lay out or repaint the view each time.
TEST_F(Model, RelayoutRepaintsOnlyWhenTheViewChanges) {
    Make(wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT_ROW, 1, wxSize(200, 150));
    const wxTreeItemId root = tree->AddRoot("root");
    const wxTreeItemId closed = Add(root, "closed");
    const wxTreeItemId open = Add(root, "open");
    for (int i = 0; i < 20; ++i) Add(open, "p");  // more than the view holds
    tree->Expand(open);
    // Painting once settles the initial layout, so the first step is charged only with its own
    // changes.
    PaintNow();
    wxTreeItemId added, below, inClosed;
    // Whether the change needs a relayout at all, whether the view is repainted
    // and whether single rows are.
    const struct {
        const char* step;
        std::function<void()> change;
        bool relaysOut;
        bool repaintsView;
        bool repaintsRows;
    } steps[] = {
        {"first rows of a closed branch: its expander appears, that row is repainted",
         [&] { inClosed = Add(closed, "a"); }, true, false, true},
        {"more rows of the closed branch", [&] { for (int i = 0; i < 50; ++i) Add(closed, "b"); }, false, false, false},
        {"first rows below a row of the closed branch", [&] { Add(inClosed, "x"); }, false, false, false},
        {"a row in view: the rows below it move", [&] { added = tree->PrependItem(open, "new"); }, true, true, false},
        {"rows below the view: the scroll range grows", [&] { for (int i = 0; i < 40; ++i) below = Add(open, "c"); },
         true, false, false},
        {"a changed text in view while rows are added in view",
         [&] { Add(open, "d"); tree->SetItemText(open, "renamed"); }, true, true, false},
        {"a changed text in view while rows go to the closed branch",
         [&] { Add(closed, "e"); tree->SetItemText(open, "renamed again"); }, false, false, true},
        {"a row removed", [&] { tree->Delete(below); }, true, true, false},
    };
    // The steps must run in this order on one tree: the first sets `inClosed`, which the third
    // uses, and the last deletes the row that an earlier step left in `below`.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        const unsigned viewBefore = area()->GetViewRepaints();
        const unsigned rowsBefore = area()->GetLineRepaints();
        s.change();
        // This has to be read before OnIdle, which carries out the pending layout and clears the
        // mark.
        EXPECT_EQ(area()->IsDirty(), s.relaysOut);
        wxIdleEvent idle;
        area()->OnIdle(idle);
        EXPECT_EQ(area()->GetViewRepaints() != viewBefore, s.repaintsView);
        EXPECT_EQ(area()->GetLineRepaints() != rowsBefore, s.repaintsRows);
        // Pending events are run now, so they do not spill into the next step.
        talvix::test::PumpPending();
    }
    // The row added in view was painted.
    EXPECT_TRUE(talvix::test::PumpUntil([&] { return Item(added)->GetTextX() > 0; }, talvix::test::kSlowWaitMs));
    // A changed text or picture repaints its row, unless the row is under a closed branch.
    const struct {
        const char* row;
        wxTreeItemId item;
        bool repaints;
    } rows[] = {{"in view", open, true}, {"in the closed branch", inClosed, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const unsigned before = area()->GetLineRepaints();
        tree->SetItemText(r.item, "changed");
        tree->SetItemImage(r.item, 1);
        // SetItemText and SetItemImage each repaint the row once, which makes two; for a row under
        // a closed branch neither does.
        EXPECT_EQ(area()->GetLineRepaints() - before, r.repaints ? 2u : 0u);
        // Neither change asks for a new layout; repainting the row is enough.
        EXPECT_FALSE(area()->IsDirty());
    }
    // Rows added to a closed branch are laid out once it opens.
    tree->Expand(closed);
    wxIdleEvent idle;
    area()->OnIdle(idle);
    EXPECT_GT(Item(inClosed)->GetY(), Item(closed)->GetY());
}

// A layout measures the rows in and around the view; the rest are placed at
// the usual height and measured in idle turns. What those rows bring (a wider
// text, a taller font) reaches the layout once they are measured.
TEST_F(Model, RowsOutOfViewAreMeasuredWhenIdle) {
    Make(wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT_ROW, 1, wxSize(200, 150));
    tree->useDefaultLayout = true;
    const wxTreeItemId root = tree->AddRoot("root");
    const wxTreeItemId group = Add(root, "group");
    std::vector<wxTreeItemId> rows;
    for (int i = 0; i < 3000; ++i) rows.push_back(Add(group, wxString::Format("person %d", i)));
    // Both special rows, 2900 and 2950, lie far below a view 150 pixels high, so the first layout
    // does not measure them.
    const wxTreeItemId wide = rows[2900];
    tree->SetItemText(wide, wxString('w', 300));
    tree->SetItemFont(rows[2950], wxFont(wxFontInfo(40)));
    tree->Expand(group);
    Relayout();
    // Taken before the tall font is measured, for comparison with the height afterwards.
    const int usual = area()->GetLineHeight(Item(rows[0]));
    ASSERT_TRUE(area()->HasUnmeasuredRows());
    // A width of 0 shows that the row has not been measured. The scroll range is therefore still
    // narrow, although 300 letters are waiting in that row.
    EXPECT_EQ(Item(wide)->GetWidth(), 0);
    int w = 0, h = 0;
    area()->GetVirtualSize(&w, &h);
    EXPECT_LT(w, 1000);
    // Every row is placed, at the usual height.
    EXPECT_EQ(Item(rows.back())->GetY() - Item(rows[0])->GetY(), usual * 2999);

    ASSERT_TRUE(talvix::test::PumpUntil(
        [&] {
            // Each poll gives the area one idle turn. Both conditions are needed, because a
            // measured row can call for another layout after the last row is done.
            wxIdleEvent idle;
            area()->OnIdle(idle);
            return !area()->HasUnmeasuredRows() && !area()->IsDirty();
        },
        talvix::test::kSlowWaitMs));
    // The wide row widens the scroll range and the column; the tall font makes every row taller.
    area()->GetVirtualSize(&w, &h);
    int xUnit = 0, yUnit = 0;
    area()->GetScrollPixelsPerUnit(&xUnit, &yUnit);
    // The range may fall short of the row's right edge by less than one scroll unit, so one unit
    // is added before comparing.
    EXPECT_GT(w + xUnit, Item(wide)->GetX() + Item(wide)->GetWidth());  // the range counts whole units
    EXPECT_GT(Item(wide)->GetWidth(), 1000);
    // With the default layout the only column takes the full width of the scroll range.
    EXPECT_EQ(tree->GetColumnWidth(0), w);
    const int tall = area()->GetLineHeight(Item(rows[0]));
    EXPECT_GT(tall, usual);
    // Without the variable row height style the rows share one height, so a single 40 point font
    // raises the step for all 3000.
    EXPECT_EQ(Item(rows.back())->GetY() - Item(rows[0])->GetY(), tall * 2999);
    // A row scrolled to is painted with its own size.
    tree->EnsureVisible(wide);
    PaintNow();
    EXPECT_TRUE(tree->IsVisible(wide));
    EXPECT_GT(Item(wide)->GetTextX(), 0);
}

TEST_F(Model, PaintsAtEveryScrollPosition) {
    Make(wxTR_HAS_BUTTONS | wxTR_ROW_LINES | wxTR_LINES_AT_ROOT, 2, wxSize(200, 150));
    wxTreeItemId root = tree->AddRoot("root");
    std::vector<wxTreeItemId> items;
    for (int d = 0; d < 5; ++d) {
        wxTreeItemId dept = Add(root, wxString::Format("dept %d", d));
        for (int p = 0; p < 20; ++p) items.push_back(Add(dept, wxString::Format("person %d", p)));
    }
    tree->ExpandAll(root);
    PaintNow();
    // Of the 100 persons this takes the first, number 50 and the last, so the view is painted at
    // the top, in the middle and at the bottom.
    for (size_t i : {size_t(0), items.size() / 2, items.size() - 1}) {
        tree->EnsureVisible(items[i]);
        PaintNow();
        EXPECT_TRUE(tree->IsVisible(items[i]));
        // The row was painted: its text position is set.
        EXPECT_GT(Item(items[i])->GetTextX(), 0);
    }
    // Half-scrolled rows: scroll by a pixel amount that is not a row multiple.
    area()->SetScrollRate(1, 1);
    area()->Scroll(0, 7);
    PaintNow();
    SUCCEED();
}

}  // namespace
}  // namespace treelisttest

namespace treelisttest {
namespace {

// Three columns of 120 pixels put the borders at x = 120, 240 and 360; the mouse positions in the
// tests below rely on that.
class Header : public TreeFixture {
public:
    void SetUp() override {
        Make(wxTR_HAS_BUTTONS, 3);
        tree->AddRoot("root");
        Relayout();
        for (wxEventType type : {wxEVT_LIST_COL_CLICK, wxEVT_LIST_COL_RIGHT_CLICK,
                                 wxEVT_LIST_COL_BEGIN_DRAG, wxEVT_LIST_COL_DRAGGING,
                                 wxEVT_LIST_COL_END_DRAG})
            tree->Bind(wxEventTypeTag<wxListEvent>(type), [this](wxListEvent& e) { columnEvents.push_back({e.GetEventType(), e.GetColumn()}); });
    }
    // Hands a mouse event straight to the header. ProcessEvent returns after the handlers have
    // run, so recorded events can be checked at once. `leftDown` is for drags: a motion counts as
    // one only while the button is reported as held.
    void HeaderMouse(wxEventType type, int x, bool leftDown = false) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, 5));
        event.SetLeftDown(leftDown || type == wxEVT_LEFT_DOWN);
        event.SetEventObject(tree->GetHeaderWindow());
        tree->GetHeaderWindow()->GetEventHandler()->ProcessEvent(event);
    }
    int ColumnEvents(wxEventType type) const {
        int n = 0;
        for (const auto& e : columnEvents) n += e.first == type;
        return n;
    }
    // Event type and column of each header event, in order of arrival. Tests clear it before each
    // case.
    std::vector<std::pair<wxEventType, int>> columnEvents;
};

TEST_F(Header, ClicksOnCaptionsAndBorders) {
    // x = 50 falls in column 0 and x = 130 in column 1, while 500 is past the last border at 360.
    // A want of wxEVT_NULL means that no event may be sent.
    struct Case { wxEventType type; int x; wxEventType want; int column; } cases[] = {
        {wxEVT_LEFT_DOWN, 50, wxEVT_LIST_COL_CLICK, 0},
        {wxEVT_RIGHT_UP, 130, wxEVT_LIST_COL_RIGHT_CLICK, 1},
        {wxEVT_RIGHT_UP, 120, wxEVT_NULL, -1},  // exactly on a border: nothing
        {wxEVT_LEFT_DOWN, 500, wxEVT_NULL, -1},  // beyond the last column
    };
    for (const auto& c : cases) {
        columnEvents.clear();
        HeaderMouse(c.type, c.x);
        if (c.want == wxEVT_NULL) {
            EXPECT_TRUE(columnEvents.empty()) << c.x;
        } else {
            // Stops the test if the count is wrong, since the next lines read element 0.
            ASSERT_EQ(columnEvents.size(), 1u) << c.x;
            EXPECT_EQ(columnEvents[0].first, c.want);
            EXPECT_EQ(columnEvents[0].second, c.column);
        }
    }
}

TEST_F(Header, BorderDragResizes) {
    // The new width is the release position less the column's left edge at 120: 200 gives 80, and
    // 122 would give 2 but is raised to 7.
    struct Case { int to; int width; } cases[] = {{200, 80}, {122, 7}};  // never below 7
    for (const auto& c : cases) {
        columnEvents.clear();
        // The right border of column 1, at 240, is what the press must hit to start a drag.
        const int border = 120 + tree->GetColumnWidth(1);
        HeaderMouse(wxEVT_LEFT_DOWN, border);
        HeaderMouse(wxEVT_MOTION, c.to, true);
        HeaderMouse(wxEVT_LEFT_UP, c.to);
        EXPECT_EQ(tree->GetColumnWidth(1), c.width);
        EXPECT_EQ(ColumnEvents(wxEVT_LIST_COL_BEGIN_DRAG), 1);
        EXPECT_EQ(ColumnEvents(wxEVT_LIST_COL_END_DRAG), 1);
        EXPECT_GE(ColumnEvents(wxEVT_LIST_COL_DRAGGING), 1);
        EXPECT_EQ(tree->GetHeaderWindow()->GetWidth(), 120 + c.width + 120);
        // Restores the width for the next case. Setting it from code is not a drag, and the events
        // are cleared before the next one anyway.
        tree->SetColumnWidth(1, 120);
    }
}

TEST_F(Header, ScrollEventsReachTheControl) {
    int scrolls = 0;
    // The area's scroll event comes out again as a wxScrollEvent that names the control as its
    // source, with the orientation kept.
    tree->Bind(wxEVT_SCROLL_LINEDOWN, [&](wxScrollEvent& e) {
        ++scrolls;
        EXPECT_EQ(e.GetEventObject(), tree);
        EXPECT_EQ(e.GetOrientation(), wxVERTICAL);
    });
    const int layouts = tree->layoutCalls;
    wxScrollWinEvent event(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
    event.SetEventObject(area());
    area()->GetEventHandler()->ProcessEvent(event);
    // The event may arrive only after ProcessEvent has returned, so the test pumps until it has
    // been counted. By then the scroll must also have caused a new layout.
    ASSERT_TRUE(talvix::test::PumpUntil([&] { return scrolls == 1; }, talvix::test::kSlowWaitMs));
    EXPECT_GT(tree->layoutCalls, layouts);
}

}  // namespace
}  // namespace treelisttest

namespace treelisttest {
namespace {

// One parameter set: the window style, and whether expander buttons come from an image list
// instead of being drawn.
struct StyleCase {
    long style;
    bool buttonPictures;
};

class Styles : public TreeFixture, public ::testing::WithParamInterface<StyleCase> {};

// Every drawing path (buttons drawn, twisted or from pictures, lines, row
// lines, full-row selection, aligned columns with pictures) paints a
// selected, a current and a dragged row at several scroll positions.
TEST_P(Styles, PaintsEveryKindOfRow) {
    Make(GetParam().style, 3, wxSize(260, 200));
    auto* images = new wxImageList(16, 16);
    // Four pictures, because the items below use the indexes 0 to 3.
    for (int i = 0; i < 4; ++i) images->Add(wxBitmap(16, 16));
    // Assigning, unlike setting, passes ownership of the list to the tree, so it is not deleted
    // here. The same holds for the button pictures.
    tree->AssignImageList(images);
    if (GetParam().buttonPictures) {
        auto* buttons = new wxImageList(11, 11);
        for (int i = 0; i < 4; ++i) buttons->Add(wxBitmap(11, 11));
        tree->AssignButtonsImageList(buttons);
    }
    tree->SetColumnAlignment(1, wxALIGN_RIGHT);
    tree->SetColumnAlignment(2, wxALIGN_CENTER);
    tree->SetSelectItemColour(*wxBLUE, *wxRED);
    tree->SetUnFocusSelectItemColour(*wxLIGHT_GREY, wxNullColour);
    wxTreeItemId root = tree->AddRoot("root", 0);
    std::vector<wxTreeItemId> rows;
    for (int d = 0; d < 4; ++d) {
        wxTreeItemId dept = tree->AppendItem(root, wxString::Format("department %d", d), 1, 2);
        tree->SetItemBold(dept);
        for (int p = 0; p < 8; ++p) {
            wxTreeItemId person = tree->AppendItem(dept, wxString::Format("person %d with a long name", p), 3);
            tree->SetItemText(person, 1, "right");
            tree->SetItemText(person, 2, "c");
            tree->SetItemImage(person, 1, 0, wxTreeItemIcon_Normal);
            rows.push_back(person);
        }
    }
    tree->SetItemTextColour(rows[1], *wxRED);
    tree->SetItemBackgroundColour(rows[2], *wxGREEN);
    tree->SetItemFont(rows[3], wxFont(wxFontInfo(14)));
    tree->SetItemText(rows[4], "x");  // one character that may not fit
    tree->ExpandAll(root);
    // Selected, current and dragged are three different rows, so each state is painted by itself.
    tree->SelectItem(rows[0]);
    area()->SetCurItem(rows[5]);
    tree->SetDragItem(rows[6]);
    for (size_t i : {size_t(0), rows.size() / 2, rows.size() - 1}) {
        tree->EnsureVisible(rows[i]);
        PaintNow();
        EXPECT_TRUE(tree->IsVisible(rows[i]));
    }
    // 20 pixels is less than the long names need, so this last paint goes through the cutting of
    // texts.
    tree->SetColumnWidth(0, 20);  // main-column texts are cut
    PaintNow();
    SUCCEED();
}

// Each entry runs the whole painting test with its own style. A new drawing path needs an entry
// that switches it on, or it is not painted here.
INSTANTIATE_TEST_SUITE_P(
    TreeList, Styles,
    ::testing::Values(StyleCase{wxTR_HAS_BUTTONS, false},
                      StyleCase{wxTR_TWIST_BUTTONS | wxTR_ROW_LINES, false},
                      StyleCase{wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HAS_VARIABLE_ROW_HEIGHT, false},
                      StyleCase{wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT_ROW, true},
                      // the organisation trees' style
                      StyleCase{0xC0202864L, false}));

}  // namespace
}  // namespace treelisttest
