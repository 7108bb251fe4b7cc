/*
 * Creates the tree-list's own event types at start-up, each with a fresh number from
 * wxNewEventType(), and makes the copy for queued events, nulling its parent pointers after a
 * member-wise copy.
 */
#include "wxTreeListItemEvent.h"

namespace dax {

const char wxTreeListCtrlNameStr[] = "treelistctrl";

const wxEventType wxEVT_COMMAND_TREE_ITEM_CLICKED = wxNewEventType();
const wxEventType wxEVT_COMMAND_TREE_ITEM_MOVE = wxNewEventType();
const wxEventType wxEVT_COMMAND_TREE_ITEM_KEY_DOWN = wxNewEventType();
const wxEventType wxEVT_COMMAND_TREE_ITEM_ENTER = wxNewEventType();
const wxEventType wxEVT_COMMAND_TREE_ITEM_DATACHG = wxNewEventType();

wxEvent* wxTreeListItemEvent::Clone() const {
    auto* copy = new wxTreeListItemEvent(*this);
    copy->m_oldParent = nullptr;
    copy->m_newParent = nullptr;
    return copy;
}

}  // namespace dax
