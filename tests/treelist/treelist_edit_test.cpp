// In-place editing: begin and end vetoes, Enter, Escape, focus loss, and
// deleting the item under edit.
#include "treelist_fixture.h"

namespace treelisttest {
namespace {

// Every test starts from the open branch root, dept, ann, with column 0 editable and column 1
// aligned right. The tests share the tree, the recorded events and the vetoes of the base fixture.
class Edit : public TreeFixture {
public:
    void SetUp() override {
        Make(wxTR_HAS_BUTTONS, 2);
        tree->SetColumnEditable(0, true);
        tree->SetColumnAlignment(1, wxALIGN_RIGHT);
        root = tree->AddRoot("root");
        dept = Add(root, "dept");
        person = Add(dept, "ann");
        tree->Expand(root);
        tree->Expand(dept);
        Relayout();
        // Drops whatever building and expanding recorded, so that the counts in a test start at
        // zero.
        seen.clear();
    }
    // Hands the character straight to the editor's handlers. They run before this returns, so a
    // test can check the result without pumping the event loop.
    void Key(wxEditTextCtrl* editor, int code) {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = code;
        event.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(event);
    }
    // Only the event is sent; the real keyboard focus does not move. This keeps the result
    // independent of the window manager.
    void LoseFocus(wxEditTextCtrl* editor) {
        wxFocusEvent event(wxEVT_KILL_FOCUS, editor->GetId());
        event.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(event);
    }
    wxTreeItemId root, dept, person;
};

// Runs one edit of "ann" per row and compares three results: editor hidden, number of end events,
// and final text. For "enter, vetoed" the typed "bob" gives one end event, yet the text stays
// "ann"; for "enter, unchanged" there is nothing to report, so no event is sent.
TEST_F(Edit, EndingAnEdit) {
    struct Case {
        const char* what;
        wxString typed;
        std::function<void(Edit*, wxEditTextCtrl*)> end;
        bool vetoEnd;
        int endEvents;
        wxString textAfter;
    };
    auto enter = [](Edit* t, wxEditTextCtrl* e) { t->Key(e, WXK_RETURN); };
    auto escape = [](Edit* t, wxEditTextCtrl* e) { t->Key(e, WXK_ESCAPE); };
    auto focus = [](Edit* t, wxEditTextCtrl* e) { t->LoseFocus(e); };
    auto program = [](Edit* t, wxEditTextCtrl* e) {
        t->tree->EndEditLabel();
        t->LoseFocus(e);  // must not end the same edit twice
    };
    Case cases[] = {
        {"enter, changed", "bob", enter, false, 1, "bob"},
        {"enter, unchanged", "ann", enter, false, 0, "ann"},
        {"enter, vetoed", "bob", enter, true, 1, "ann"},
        {"escape", "bob", escape, false, 0, "ann"},
        {"focus loss accepts", "bob", focus, false, 1, "bob"},
        {"program end then focus loss", "bob", program, false, 1, "bob"},
    };
    // Holds the editor of the first row. Later rows must get the same pointer back, so ending an
    // edit hides the control but does not replace it.
    wxEditTextCtrl* first = nullptr;
    for (const auto& c : cases) {
        tree->SetItemText(person, "ann");
        seen.clear();
        // Written on every pass, so the veto of one row does not carry over into the next.
        vetoes[wxEVT_TREE_END_LABEL_EDIT] = c.vetoEnd;
        wxEditTextCtrl* editor = tree->EditLabel(person);
        ASSERT_NE(editor, nullptr) << c.what;
        if (!first) first = editor;
        EXPECT_EQ(editor, first) << "one editor is reused";
        EXPECT_EQ(editor->GetValue(), "ann");
        EXPECT_EQ(Count(wxEVT_TREE_BEGIN_LABEL_EDIT), 1);
        // ChangeValue sets the text without sending a text event, unlike SetValue.
        editor->ChangeValue(c.typed);
        c.end(this, editor);
        EXPECT_FALSE(editor->IsShown()) << c.what;
        EXPECT_EQ(Count(wxEVT_TREE_END_LABEL_EDIT), c.endEvents) << c.what;
        EXPECT_EQ(tree->GetItemText(person), c.textAfter) << c.what;
        // The end event carries the typed text even when it is vetoed, so a handler can judge the
        // new name before it is stored.
        for (const Seen& s : seen)
            if (s.type == wxEVT_TREE_END_LABEL_EDIT) {
                EXPECT_EQ(s.label, c.typed);
            }
    }
}

// A refused edit returns null, whether a handler vetoes it, the column does not exist (5 in a tree
// of two) or the item id is invalid. After the veto no edit control exists either.
TEST_F(Edit, BeginVetoAndBadArguments) {
    vetoes[wxEVT_TREE_BEGIN_LABEL_EDIT] = true;
    EXPECT_EQ(tree->EditLabel(person), nullptr);
    EXPECT_EQ(tree->GetEditControl(), nullptr);
    vetoes[wxEVT_TREE_BEGIN_LABEL_EDIT] = false;
    EXPECT_EQ(tree->EditLabel(person, 5), nullptr);
    EXPECT_EQ(tree->EditLabel(wxTreeItemId(), 0), nullptr);
}

// The editor is first made for column 0, then reused for the right-aligned column 1. It moves to
// where column 0 ends, but its style stays as created, so wxTE_RIGHT is not set.
TEST_F(Edit, OtherColumnEditorKeepsItsFirstAlignment) {
    wxEditTextCtrl* editor = tree->EditLabel(person, 0);
    ASSERT_NE(editor, nullptr);
    Key(editor, WXK_ESCAPE);
    wxEditTextCtrl* again = tree->EditLabel(person, 1);
    ASSERT_EQ(again, editor);
    EXPECT_FALSE(again->HasFlag(wxTE_RIGHT));
    EXPECT_EQ(again->GetPosition().x, tree->GetColumnWidth(0));
    Key(again, WXK_ESCAPE);
}

// The action takes the fixture as an argument and reads the item ids when it runs. The ids change
// with every rebuild, so they must not be captured when the table is built.
struct DeleteCase {
    const char* what;
    std::function<void(Edit*)> act;
};

TEST_F(Edit, DeletingTheEditedItemCancelsTheEdit) {
    DeleteCase cases[] = {
        {"delete the item", [](Edit* t) { t->tree->Delete(t->person); }},
        {"delete its parent", [](Edit* t) { t->tree->Delete(t->dept); }},
        {"delete the parent's children", [](Edit* t) { t->tree->DeleteChildren(t->dept); }},
        {"collapse and reset", [](Edit* t) { t->tree->CollapseAndReset(t->root); }},
        {"delete the root", [](Edit* t) { t->tree->DeleteRoot(); }},
    };
    for (const auto& c : cases) {
        // Rebuilds the branch because the previous action removed some or all of it. The events of
        // this are cleared below, before the edit begins.
        tree->DeleteRoot();
        root = tree->AddRoot("root");
        dept = Add(root, "dept");
        person = Add(dept, "ann");
        tree->ExpandAll(root);
        seen.clear();
        wxEditTextCtrl* editor = tree->EditLabel(person);
        ASSERT_NE(editor, nullptr);
        editor->ChangeValue("renamed");
        // Makes the edited item the selected and current one too, so the deletion also has to
        // clear those references.
        tree->SelectItem(person);
        area()->SetCurItem(person);
        c.act(this);
        // These arrive after the item is gone. The cancelled edit must ignore them: no end event
        // and no access to the deleted item.
        LoseFocus(editor);
        Key(editor, WXK_RETURN);
        PaintNow();
        EXPECT_FALSE(editor->IsShown()) << c.what;
        EXPECT_EQ(Count(wxEVT_TREE_END_LABEL_EDIT), 0) << c.what;
        // What is left depends on the action: no root after DeleteRoot, a childless root after
        // deleting dept, and root with dept after deleting only ann.
        if (tree->GetRootItem().IsOk()) {
            EXPECT_EQ(tree->GetItemText(root), "root") << c.what;
            if (tree->GetChildrenCount(root, false) > 0) {
                void* cookie = nullptr;
                EXPECT_EQ(tree->GetItemText(tree->GetFirstChild(root, cookie)), "dept") << c.what;
            }
        }
        EXPECT_FALSE(area()->GetCurItem().IsOk()) << c.what;
        // The rename timer may still fire: it must find nothing to edit.
        area()->OnRenameTimer();
        EXPECT_FALSE(tree->GetEditControl()->IsShown()) << c.what;
    }
}

// The edit starts from a real timer, so the test has to run the event loop until the editor shows
// instead of checking right after the second click.
TEST_F(Edit, SlowSecondClickStartsTheEdit) {
    const wxPoint label = LabelPoint(person);
    Click(label);
    Click(label);  // pressed while current: the rename timer starts
    ASSERT_TRUE(talvix::test::PumpUntil(
        [&] { return tree->GetEditControl() && tree->GetEditControl()->IsShown(); }, talvix::test::kSlowWaitMs));
    EXPECT_EQ(Count(wxEVT_TREE_BEGIN_LABEL_EDIT), 1);
    Key(tree->GetEditControl(), WXK_ESCAPE);
}

TEST_F(Edit, DestroyingTheTreeDuringAnEdit) {
    wxEditTextCtrl* editor = tree->EditLabel(person);
    ASSERT_NE(editor, nullptr);
    editor->ChangeValue("renamed");
    frame->Destroy();
    // Destroy only schedules the deletion. Clearing the pointer keeps TearDown from destroying the
    // frame again, and the pump below carries the deletion out. The tree pointer is dead after
    // that; the count reads only the fixture's own list.
    frame = nullptr;
    talvix::test::PumpPending();
    EXPECT_EQ(Count(wxEVT_TREE_END_LABEL_EDIT), 0);
}

}  // namespace
}  // namespace treelisttest
