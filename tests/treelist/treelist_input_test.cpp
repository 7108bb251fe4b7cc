// Selection model, keyboard and mouse, drag detection.
#include "treelist_fixture.h"

#include <wx/time.h>

#include "wxTreeListItem.h"

namespace treelisttest {
namespace {

// Builds three departments of three people under one root. The person p of department d is
// people[d * 3 + p], so people[4] is "p11" and people[7] is "p21".
class Input : public TreeFixture {
public:
    // root (hidden or not) with departments d0..d2 of three people each.
    void Build(long style) {
        // Two columns, and a style chosen by the test, so this is called in the test body and not
        // in a SetUp.
        Make(style, 2);
        root = tree->AddRoot("root");
        for (int d = 0; d < 3; ++d) {
            wxTreeItemId dept = Add(root, wxString::Format("d%d", d));
            depts.push_back(dept);
            for (int p = 0; p < 3; ++p) people.push_back(Add(dept, wxString::Format("p%d%d", d, p)));
        }
        tree->Expand(root);
        for (auto& d : depts) tree->Expand(d);
        // Expanding is recorded as well; the tests count only what they cause themselves.
        seen.clear();
        Relayout();
    }
    // Keeps the order in which the tree reports its selection. The comparisons depend on it: the
    // expected lists run from top to bottom.
    std::vector<wxTreeItemId> Selected() {
        wxArrayTreeItemIds ids;
        tree->GetSelections(ids);
        return std::vector<wxTreeItemId>(ids.begin(), ids.end());
    }
    wxTreeItemId root;
    std::vector<wxTreeItemId> depts, people;
};

TEST_F(Input, SingleSelectionReplaces) {
    Build(wxTR_HAS_BUTTONS);
    tree->SelectItem(people[0]);
    tree->SelectItem(people[4]);
    EXPECT_FALSE(tree->IsSelected(people[0]));
    EXPECT_EQ(tree->GetSelection(), people[4]);
    EXPECT_EQ(Count(wxEVT_TREE_SEL_CHANGING), 2);
    EXPECT_EQ(Count(wxEVT_TREE_SEL_CHANGED), 2);
    // A vetoed change stops after the first event: the selection stays on people[4] and the
    // changed count stays at 2.
    vetoes[wxEVT_TREE_SEL_CHANGING] = true;
    tree->SelectItem(people[1]);
    EXPECT_EQ(tree->GetSelection(), people[4]);
    EXPECT_EQ(Count(wxEVT_TREE_SEL_CHANGED), 2);
}

// The rows build on each other and must keep their order, since an action starts from the
// selection the previous one left. Adding people[8] gives six items, and the same call again takes
// it out, leaving five.
TEST_F(Input, MultipleSelectionRangesAndFlips) {
    Build(wxTR_HAS_BUTTONS | wxTR_MULTIPLE);
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<wxTreeItemId> want;
    };
    // The range from people[1] to people[4] follows the rows as shown, so the header depts[1]
    // between the two departments is selected too.
    Case cases[] = {
        {"range down across a department", [&] { tree->SelectItem(people[1], people[4]); },
         {people[1], people[2], depts[1], people[3], people[4]}},
        {"range up is the same range", [&] { tree->SelectItem(people[4], people[1]); },
         {people[1], people[2], depts[1], people[3], people[4]}},
        {"add one without unselecting", [&] { tree->SelectItem(people[8], wxTreeItemId(), false); },
         {people[1], people[2], depts[1], people[3], people[4], people[8]}},
        {"flip it back", [&] { tree->SelectItem(people[8], wxTreeItemId(), false); },
         {people[1], people[2], depts[1], people[3], people[4]}},
        {"plain select replaces", [&] { tree->SelectItem(people[0]); }, {people[0]}},
        {"unselect all", [&] { tree->UnselectAll(); }, {}},
        // From the first to the last top-level item: the last one's
        // children are not part of the range.
        {"select all", [&] { tree->SelectAll(); },
         {depts[0], people[0], people[1], people[2], depts[1], people[3], people[4], people[5],
          depts[2]}},
    };
    for (auto& c : cases) {
        c.act();
        EXPECT_EQ(Selected(), c.want) << c.what;
    }
}

// A click is a press and a release, and both send a selection change, even though the second one
// selects the same row. The clicked event comes only once.
TEST_F(Input, ClicksSelectOnPressAndRelease) {
    Build(wxTR_HAS_BUTTONS);
    Click(LabelPoint(people[3]));
    EXPECT_EQ(tree->GetSelection(), people[3]);
    EXPECT_EQ(Count(wxEVT_TREE_SEL_CHANGED), 2);  // press and release
    EXPECT_EQ(Count(wxEVT_COMMAND_TREE_ITEM_CLICKED), 1);
    EXPECT_EQ(area()->GetCurItem(), people[3]);

    // Right button: selects an unselected row and reports the click.
    Mouse(wxEVT_RIGHT_DOWN, LabelPoint(people[5]));
    Mouse(wxEVT_RIGHT_UP, LabelPoint(people[5]));
    EXPECT_EQ(tree->GetSelection(), people[5]);
    EXPECT_EQ(Count(wxEVT_TREE_ITEM_RIGHT_CLICK), 1);

    Mouse(wxEVT_LEFT_DCLICK, LabelPoint(people[5]));
    EXPECT_EQ(Count(wxEVT_TREE_ITEM_ACTIVATED), 1);
}

// The button opens and closes the branch without touching the selection, so not even the changing
// event may be sent.
TEST_F(Input, ButtonClickTogglesWithoutSelecting) {
    Build(wxTR_HAS_BUTTONS);
    const wxPoint button = ButtonPoint(depts[1]);
    Click(button);
    EXPECT_FALSE(tree->IsExpanded(depts[1]));
    EXPECT_FALSE(tree->IsSelected(depts[1]));
    EXPECT_EQ(Count(wxEVT_TREE_SEL_CHANGING), 0);
    // Asks for the point again, which repaints the collapsed tree before the second click.
    Click(ButtonPoint(depts[1]));
    EXPECT_TRUE(tree->IsExpanded(depts[1]));
}

// The shift click extends from people[0] to people[2] and takes in the row between. The ctrl click
// then flips only people[1] out of that range.
TEST_F(Input, ShiftAndCtrlClicksInMultipleTree) {
    Build(wxTR_HAS_BUTTONS | wxTR_MULTIPLE);
    Click(LabelPoint(people[0]));
    Click(LabelPoint(people[2]), /*shift*/ true);
    EXPECT_EQ(Selected(), (std::vector<wxTreeItemId>{people[0], people[1], people[2]}));
    seen.clear();
    Click(LabelPoint(people[1]), false, /*ctrl*/ true);
    EXPECT_FALSE(tree->IsSelected(people[1]));
    EXPECT_EQ(Count(wxEVT_TREE_SEL_CHANGING), 0);  // a ctrl flip sends no selection events
}

// A key starts from the item the previous one reached. From p00, three times down gives p01, p02
// and the header d1; up returns to p02, and left goes to its parent d0. After End, Backspace goes
// from p22 to its parent d2, and right enters its first child p20.
TEST_F(Input, ArrowKeysMoveTheCurrentItem) {
    Build(wxTR_HAS_BUTTONS);
    Char(WXK_DOWN);  // nothing selected: nothing happens
    EXPECT_FALSE(tree->GetSelection().IsOk());
    Click(LabelPoint(people[0]));
    struct Case { int key; wxTreeItemId want; } cases[] = {
        {WXK_DOWN, people[1]}, {WXK_DOWN, people[2]}, {WXK_DOWN, depts[1]},
        {WXK_UP, people[2]},   {WXK_LEFT, depts[0]},  {WXK_HOME, root},
        {WXK_END, people[8]},  {WXK_BACK, depts[2]},  {WXK_RIGHT, people[6]},
    };
    for (const auto& c : cases) {
        Char(c.key);
        EXPECT_EQ(area()->GetCurItem(), c.want) << c.key;
        EXPECT_EQ(tree->GetSelection(), c.want) << c.key;
    }
}

// With the root row hidden, d0 is the top row. Up has no row above it and Backspace no visible
// parent, so both leave the current item at d0.
TEST_F(Input, HiddenRootKeysStayAtTheTopLevel) {
    Build(wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT_ROW);
    Click(LabelPoint(depts[1]));
    struct Case { int key; wxTreeItemId want; } cases[] = {
        {WXK_HOME, depts[0]}, {WXK_UP, depts[0]}, {WXK_BACK, depts[0]}, {WXK_END, people[8]},
    };
    for (const auto& c : cases) {
        Char(c.key);
        EXPECT_EQ(area()->GetCurItem(), c.want) << c.key;
    }
}

// The last row of the table collapses a department in the middle, which must not affect End: p22
// is still the last row shown.
TEST_F(Input, EndGoesToTheLastRowShownAndHomeToTheFirst) {
    // End lands on the last row drawn, however deep the open branches go; a
    // closed branch's rows are not drawn, so its header is the last.
    struct Case {
        long style;
        int collapsedDept;  // -1: all open
        int wantPerson;     // -1: the department `wantDept`
        int wantDept;
    } cases[] = {
        {wxTR_HAS_BUTTONS, -1, 8, -1},
        {wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT_ROW, -1, 8, -1},
        {wxTR_HAS_BUTTONS, 2, -1, 2},
        {wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT_ROW, 2, -1, 2},
        {wxTR_HAS_BUTTONS, 1, 8, -1},
    };
    for (const Case& c : cases) {
        // On the first pass there is no frame yet, and this does nothing. The id lists are cleared
        // as well, since Build appends to them and old ids would point into the destroyed tree.
        TearDown();  // a fresh tree for each case
        people.clear();
        depts.clear();
        Build(c.style);
        if (c.collapsedDept >= 0) tree->Collapse(depts[static_cast<size_t>(c.collapsedDept)]);
        Relayout();
        Click(LabelPoint(depts[0]));
        const wxTreeItemId want = c.wantPerson >= 0 ? people[static_cast<size_t>(c.wantPerson)]
                                                    : depts[static_cast<size_t>(c.wantDept)];
        Char(WXK_END);
        EXPECT_EQ(area()->GetCurItem(), want) << "style " << c.style << " collapsed " << c.collapsedDept;
        EXPECT_EQ(tree->GetSelection(), want);
        Char(WXK_HOME);
        // Home goes to the first row shown, which is the root itself unless its row is hidden.
        EXPECT_EQ(area()->GetCurItem(), (c.style & wxTR_HIDE_ROOT_ROW) ? depts[0] : root);
        // End twice stays: the last row has no row after it.
        Char(WXK_END);
        Char(WXK_END);
        EXPECT_EQ(area()->GetCurItem(), want);
    }
}

// One key press arrives as two events, and only one of them may act. The sum of expanding and
// collapsing events must grow by exactly 1 per press; if both events acted, it would grow by 2.
// The two "*" rows show that this key toggles: it opens the closed branch, then closes it.
TEST_F(Input, KeypadKeysActOnce) {
    Build(wxTR_HAS_BUTTONS);
    Click(LabelPoint(depts[0]));
    tree->Collapse(depts[0]);
    seen.clear();
    struct Case { int keyDown; int chr; bool expanded; } cases[] = {
        {WXK_NUMPAD_ADD, '+', true},
        {WXK_NUMPAD_SUBTRACT, '-', false},
        {WXK_NUMPAD_MULTIPLY, '*', true},
        {WXK_NUMPAD_MULTIPLY, '*', false},
    };
    int changes = 0;
    for (const auto& c : cases) {
        KeyDown(c.keyDown);  // GTK sends the key-down, then the character
        Char(c.chr);
        ++changes;
        EXPECT_EQ(tree->IsExpanded(depts[0]), c.expanded) << c.chr;
        EXPECT_EQ(Count(wxEVT_TREE_ITEM_EXPANDING) + Count(wxEVT_TREE_ITEM_COLLAPSING), changes)
            << c.chr;
    }
    // Four presses, four reports: the key-down is reported to the program once per press, also for
    // the keys that change the branch.
    EXPECT_EQ(Count(wxEVT_COMMAND_TREE_ITEM_KEY_DOWN), 4);
}

// On key-down, both Enter keys send the tree's own enter event and do not activate the item. Only
// the character event further down does that.
TEST_F(Input, EnterIsTheTreesOwn) {
    Build(wxTR_HAS_BUTTONS);
    Click(LabelPoint(people[0]));
    seen.clear();
    for (int code : {WXK_RETURN, WXK_NUMPAD_ENTER}) KeyDown(code);
    EXPECT_EQ(Count(wxEVT_COMMAND_TREE_ITEM_ENTER), 2);
    EXPECT_EQ(Count(wxEVT_COMMAND_TREE_ITEM_KEY_DOWN), 2);
    EXPECT_EQ(Count(wxEVT_TREE_ITEM_ACTIVATED), 0);
    Char(WXK_RETURN);  // a character 13 from elsewhere activates
    EXPECT_EQ(Count(wxEVT_TREE_ITEM_ACTIVATED), 1);
}

TEST_F(Input, KeyDownHandlerStopsTheBuiltInKeys) {
    Build(wxTR_HAS_BUTTONS);
    Click(LabelPoint(people[0]));
    // The handler bound last runs first. It does not call Skip, so the event counts as processed,
    // and the tree leaves the current item alone.
    tree->Bind(wxEVT_TREE_KEY_DOWN, [](wxTreeEvent&) {});  // processes it
    Char(WXK_DOWN);
    EXPECT_EQ(area()->GetCurItem(), people[0]);
}

// The typed characters add up to one prefix, matched without regard to case: "P21" finds p21,
// which is people[7].
TEST_F(Input, TypeAheadFindsByPrefix) {
    Build(wxTR_HAS_BUTTONS);
    Click(LabelPoint(people[0]));
    for (int c : {'P', '2', '1'}) Char(c);
    EXPECT_EQ(area()->GetCurItem(), people[7]);
    // No match for "p21z": the text shrinks to "p2", searched after p21.
    Char('z');
    // The shorter "p2" would match p21 as well, but the search begins after the current item, so
    // it lands on p22.
    EXPECT_EQ(area()->GetCurItem(), people[8]);
}

// A drag needs both enough movement and the end of a delay. The moves sent right after the press
// are not enough on their own, so the begin event is still absent when they are done.
TEST_F(Input, DragStartsAfterThreeMovesAndTheDelay) {
    Build(wxTR_HAS_BUTTONS);
    const wxPoint from = LabelPoint(people[0]);
    const wxPoint to = LabelPoint(people[4]);
    Mouse(wxEVT_LEFT_DOWN, from);
    // The button has to be marked as held, or these moves would not count as dragging.
    for (int i = 0; i < 4; ++i) Mouse(wxEVT_MOTION, from + wxPoint(i, 0), false, false, true);
    EXPECT_EQ(Count(wxEVT_TREE_BEGIN_DRAG), 0);  // the timer still runs
    // Keeps the event loop running for 300 ms, so that the delay's timer has a chance to fire
    // before the next move.
    const wxLongLong until = wxGetLocalTimeMillis() + 300;
    talvix::test::PumpUntil([&] { return wxGetLocalTimeMillis() > until; }, 1000);
    // The delay's timer fires from the loop; on a busy machine a little after
    // its time, so the next moves go on until it has.
    talvix::test::PumpUntil([&] {
        Mouse(wxEVT_MOTION, from + wxPoint(5, 0), false, false, true);
        return Count(wxEVT_TREE_BEGIN_DRAG) > 0;
    }, 10000);
    // Exactly one begin event is expected, however many moves the loop above had to send.
    ASSERT_EQ(Count(wxEVT_TREE_BEGIN_DRAG), 1);
    Mouse(wxEVT_LEFT_UP, to);
    ASSERT_EQ(Count(wxEVT_TREE_END_DRAG), 1);
    for (const Seen& s : seen)
        if (s.type == wxEVT_TREE_END_DRAG) {
            // The end event names the item under the release point, not the one where the drag
            // began.
            EXPECT_EQ(s.item, people[4]);
        }
}

// The current item, the selection and the drag item all point into d1 when its children are
// deleted. The tree has to drop these references, because the items behind them are freed.
TEST_F(Input, DeleteChildrenClearsReferencesIntoTheSubtree) {
    Build(wxTR_HAS_BUTTONS | wxTR_MULTIPLE);
    Click(LabelPoint(people[4]));
    tree->SetDragItem(people[5]);
    tree->DeleteChildren(depts[1]);
    EXPECT_FALSE(area()->GetCurItem().IsOk());
    EXPECT_FALSE(tree->GetSelection().IsOk());
    EXPECT_TRUE(Selected().empty());
    // Keys and clicks afterwards touch only live items (ASan checks this).
    tree->SelectItem(people[0]);
    // Shift makes this key and the click below extend a range, which uses the stored current item
    // again after the deletion.
    Char(WXK_DOWN, true);
    Click(LabelPoint(depts[1]), true);
    PaintNow();
    tree->Delete(depts[0]);  // deletes the current item
    Char(WXK_DOWN);
    PaintNow();
}

// ReleaseRows hands the whole row tree over to the caller. The control must let go of its root,
// current item, selection and drag item, and then work again with a new root.
TEST_F(Input, ReleasedRowsLeaveTheTreeEmptyAndUsable) {
    Build(wxTR_HAS_BUTTONS | wxTR_MULTIPLE);
    // Three departments and nine people make 12; the root is not counted.
    const size_t rows = tree->GetCount();
    Click(LabelPoint(people[4]));
    tree->SetDragItem(people[5]);
    std::unique_ptr<wxTreeListItem> released = tree->ReleaseRows();
    ASSERT_TRUE(released);
    // The rows come back whole, as teardown would drop them: no delete events.
    EXPECT_EQ(released->GetChildrenCount(), rows);
    EXPECT_EQ(Count(wxEVT_TREE_DELETE_ITEM), 0);
    EXPECT_EQ(tree->GetCount(), 0u);
    EXPECT_FALSE(tree->GetRootItem().IsOk());
    EXPECT_FALSE(area()->GetCurItem().IsOk());
    EXPECT_TRUE(Selected().empty());
    // With no rows left, a second release returns null.
    EXPECT_FALSE(tree->ReleaseRows());
    // Frees the rows before any further input, so a pointer left behind in the tree would now be
    // stale and show up in the calls below.
    released.reset();
    // Keys, clicks and paints afterwards touch only live items (ASan checks this).
    Char(WXK_DOWN);
    PaintNow();
    const wxTreeItemId again = tree->AddRoot("again");
    Add(again, "row");
    tree->Expand(again);
    Relayout();
    // Nothing has been selected in the new tree, so the key has no current item to start from.
    Char(WXK_DOWN);
    PaintNow();
    // Only "row" counts here, since the count leaves out the root.
    EXPECT_EQ(tree->GetCount(), 1u);
}

}  // namespace
}  // namespace treelisttest
