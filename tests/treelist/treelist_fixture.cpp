/*
 * Shows a tree in a real frame and drives it with synthetic input. Make must run first, since it
 * creates the window and binds a recorder for the listed event types. Mouse, Char and KeyDown then
 * send events straight to the item area, and what the tree reports ends up in the seen list, which
 * Count reads. The point helpers repaint first, because rows get their text positions by painting.
 */
#include "treelist_fixture.h"

namespace treelisttest {

void TreeFixture::Make(long style, int columns, wxSize size) {
    frame = new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(0, 0), wxSize(size.x + 40, size.y + 60));
    tree = new TestTree(frame, wxID_ANY, wxPoint(0, 0), size, style);
    tree->SetSize(size);
    for (int i = 0; i < columns; ++i) tree->AddColumn(wxString::Format("c%d", i), 120);
    const wxEventType types[] = {wxEVT_TREE_SEL_CHANGING, wxEVT_TREE_SEL_CHANGED, wxEVT_TREE_ITEM_EXPANDING,
          wxEVT_TREE_ITEM_EXPANDED, wxEVT_TREE_ITEM_COLLAPSING, wxEVT_TREE_ITEM_COLLAPSED,
          wxEVT_TREE_DELETE_ITEM, wxEVT_TREE_ITEM_ACTIVATED, wxEVT_TREE_ITEM_RIGHT_CLICK,
          wxEVT_TREE_BEGIN_DRAG, wxEVT_TREE_BEGIN_RDRAG, wxEVT_TREE_END_DRAG,
          wxEVT_TREE_BEGIN_LABEL_EDIT, wxEVT_TREE_END_LABEL_EDIT, wxEVT_TREE_KEY_DOWN,
          wxEVT_COMMAND_TREE_ITEM_CLICKED, wxEVT_COMMAND_TREE_ITEM_MOVE,
          wxEVT_COMMAND_TREE_ITEM_KEY_DOWN, wxEVT_COMMAND_TREE_ITEM_ENTER,
          wxEVT_COMMAND_TREE_ITEM_DATACHG};
    for (wxEventType type : types) Watch(type);
    frame->Show();
    // Waits for the window to appear, as the point helpers depend on painting.
    talvix::test::PumpUntil([&] { return tree->IsShownOnScreen(); }, talvix::test::kSlowWaitMs);
}

// The column stays -1 for a plain wxTreeEvent, which carries none. An event type without an entry
// in vetoes gets false, so it is skipped on to further handlers.
void TreeFixture::Watch(wxEventType type) {
    tree->Bind(wxEventTypeTag<wxTreeEvent>(type), [this](wxTreeEvent& event) {
        wxString label = event.GetLabel();
        int column = -1;
        if (auto* ours = dynamic_cast<wxTreeListItemEvent*>(&event)) column = ours->GetColumn();
        seen.push_back({event.GetEventType(), event.GetItem(), column, label});
        // A recorder does not count as handling the event, unless it vetoes.
        if (vetoes[event.GetEventType()])
            event.Veto();
        else
            event.Skip();
    });
}

// The pump lets the deferred Destroy finish. Null pointers make a second call harmless, which
// matters to tests that call this themselves to start over with a fresh tree.
void TreeFixture::TearDown() {
    if (frame) {
        frame->Destroy();
        talvix::test::PumpPending();
    }
    frame = nullptr;
    tree = nullptr;
}

// Calls the idle handler directly, so the layout is done on return without waiting for the event
// loop.
void TreeFixture::Relayout() {
    area()->SetDirty();
    wxIdleEvent idle;
    area()->OnIdle(idle);
}

void TreeFixture::PaintNow() {
    Relayout();
    area()->Refresh();
    area()->Update();
    talvix::test::PumpPending();
}

// Repaints until the text position is set, then picks a point 2 pixels into the label at half the
// row height. With text x 40, y 60 and height 20 that is (42, 70), which is then shifted by the
// scroll offset. The item must be in a visible branch.
wxPoint TreeFixture::LabelPoint(const wxTreeItemId& id) {
    wxTreeListItem* item = Item(id);
    talvix::test::PumpUntil(
        [&] {
            PaintNow();
            return item->GetTextX() > 0;
        },
        talvix::test::kSlowWaitMs);
    const int h = area()->GetLineHeight(item);
    return area()->CalcScrolledPosition(wxPoint(item->GetTextX() + 2, item->GetY() + h / 2));
}

wxPoint TreeFixture::ButtonPoint(const wxTreeItemId& id) {
    // Called only for its repainting; the point it returns is not used.
    LabelPoint(id);
    wxTreeListItem* item = Item(id);
    const int h = area()->GetLineHeight(item);
    return area()->CalcScrolledPosition(wxPoint(item->GetX(), item->GetY() + h / 2));
}

void TreeFixture::Mouse(wxEventType type, wxPoint pt, bool shift, bool ctrl, bool leftDown) {
    wxMouseEvent event(type);
    event.SetPosition(pt);
    event.SetShiftDown(shift);
    event.SetControlDown(ctrl);
    // Presses and double clicks imply the left button; a drag motion has to pass leftDown itself.
    event.SetLeftDown(leftDown || type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK);
    event.SetEventObject(area());
    area()->GetEventHandler()->ProcessEvent(event);
}

void TreeFixture::Char(int code, bool shift, bool ctrl) {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = code;
    event.SetShiftDown(shift);
    event.SetControlDown(ctrl);
    event.SetEventObject(area());
    area()->GetEventHandler()->ProcessEvent(event);
}

void TreeFixture::KeyDown(int code) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetEventObject(area());
    area()->GetEventHandler()->ProcessEvent(event);
}

int TreeFixture::Count(wxEventType type) const {
    int n = 0;
    for (const Seen& s : seen) n += s.type == type;
    return n;
}

std::vector<wxString> TreeFixture::ChildTexts(const wxTreeItemId& parent) const {
    std::vector<wxString> out;
    // Carries the position of the walk from one call to the next, so both calls need the same
    // variable.
    void* cookie = nullptr;
    for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk();
         c = tree->GetNextChild(parent, cookie))
        out.push_back(tree->GetItemText(c));
    return out;
}

}  // namespace treelisttest
