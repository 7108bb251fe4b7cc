#pragma once
// Style bits, hit-test bits and event types shared by the tree-list classes.
#include <wx/colour.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/itemattr.h>
#include <wx/treebase.h>

namespace dax {

class wxTreeListItem;
class wxTreeListMainWindow;
class wxTreeListHeaderWindow;
class wxTreeListCtrl;
class wxEditTextCtrl;

/// wx 3.2 calls the item attribute record wxItemAttr.
using wxTreeItemAttr = wxItemAttr;

// Styles wx lacks; the other wxTR_* values of wx equal ours.
constexpr long wxTR_NO_HEADER = 0x0800;
constexpr long wxTR_VIRTUAL_TEXT = 0x1000;
constexpr long wxTR_HIDE_ROOT_ROW = 0x2000;

/// Hit on a non-main column's cell.
constexpr int wxTREE_HITTEST_ONCOLUMN = 0x2000;

// Find modes of FindItem.
constexpr int wxTL_MODE_NAV_FULLTREE = 0x0000;
constexpr int wxTL_MODE_NAV_EXPANDED = 0x0001;
constexpr int wxTL_MODE_NAV_VISIBLE = 0x0002;
constexpr int wxTL_MODE_NAV_LEVEL = 0x0004;
constexpr int wxTL_MODE_FIND_PARTIAL = 0x0010;
constexpr int wxTL_MODE_FIND_NOCASE = 0x0020;

/// Name of the control's window (the control's default window name).
extern const char wxTreeListCtrlNameStr[];

// Event types the library creates when it loads.
extern const wxEventType wxEVT_COMMAND_TREE_ITEM_CLICKED;
extern const wxEventType wxEVT_COMMAND_TREE_ITEM_MOVE;
extern const wxEventType wxEVT_COMMAND_TREE_ITEM_KEY_DOWN;
extern const wxEventType wxEVT_COMMAND_TREE_ITEM_ENTER;
extern const wxEventType wxEVT_COMMAND_TREE_ITEM_DATACHG;

}  // namespace dax
