#pragma once
// Shared fixture of the tree-list tests: a shown frame holding a derived
// tree that records the virtual calls and every tree event it receives.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/listctrl.h>

#include "controls/wxEditTextCtrl.h"
#include "controls/wxTreeListCtrl.h"
#include "controls/wxTreeListHeaderWindow.h"
#include "controls/wxTreeListItem.h"
#include "controls/wxTreeListMainWindow.h"
#include "event_pump.h"

namespace treelisttest {

using namespace dax;

/// Client data carrying a name, for the on-demand text tests.
struct NameData : wxTreeItemData {
    explicit NameData(wxString n) : name(std::move(n)) {}
    wxString name;
};

/// A derived tree overriding the four virtual operations of the contract.
class TestTree : public wxTreeListCtrl {
public:
    using wxTreeListCtrl::wxTreeListCtrl;

    void LayoutColumn() override {
        ++layoutCalls;
        if (useDefaultLayout) wxTreeListCtrl::LayoutColumn();
    }
    wxString OnGetItemText(wxTreeItemData* data, long column) const override {
        ++textCalls;
        auto* named = dynamic_cast<NameData*>(data);
        return named ? named->name + wxString::Format("/%ld", column) : wxString("?");
    }
    int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override {
        ++compareCalls;
        if (nestedSortTarget.IsOk()) SortChildren(nestedSortTarget);  // must return at once
        const int base = wxTreeListCtrl::OnCompareItems(a, b);
        return reverse ? -base : base;
    }
    void OnContext(wxContextMenuEvent&) override { ++contextCalls; }

    bool useDefaultLayout = false;
    bool reverse = false;
    wxTreeItemId nestedSortTarget;
    int layoutCalls = 0;
    mutable int textCalls = 0;
    int compareCalls = 0;
    int contextCalls = 0;
};

struct Seen {
    wxEventType type;
    wxTreeItemId item;
    int column;
    wxString label;
};

class TreeFixture : public ::testing::Test {
public:
    void Make(long style, int columns = 1, wxSize size = wxSize(300, 400));
    void TearDown() override;

    wxTreeItemId Add(const wxTreeItemId& parent, const wxString& text) {
        return tree->AppendItem(parent, text);
    }
    /// Lays out now, as the idle handler does.
    void Relayout();
    /// Paints until the rows carry their painted text positions.
    void PaintNow();
    wxTreeListItem* Item(const wxTreeItemId& id) const {
        return static_cast<wxTreeListItem*>(id.m_pItem);
    }
    /// A point on the label of an item, in item-area client coordinates.
    wxPoint LabelPoint(const wxTreeItemId& id);
    wxPoint ButtonPoint(const wxTreeItemId& id);
    void Mouse(wxEventType type, wxPoint pt, bool shift = false, bool ctrl = false,
               bool leftDown = false);
    void Click(wxPoint pt, bool shift = false, bool ctrl = false) {
        Mouse(wxEVT_LEFT_DOWN, pt, shift, ctrl, true);
        Mouse(wxEVT_LEFT_UP, pt, shift, ctrl);
    }
    void Char(int code, bool shift = false, bool ctrl = false);
    void KeyDown(int code);
    int Count(wxEventType type) const;
    void Watch(wxEventType type);
    std::vector<wxString> ChildTexts(const wxTreeItemId& parent) const;
    wxTreeListMainWindow* area() const { return tree->GetMainWindow(); }

    wxFrame* frame = nullptr;
    TestTree* tree = nullptr;
    std::vector<Seen> seen;
    std::map<int, bool> vetoes;  // event type -> veto it
};

}  // namespace treelisttest
