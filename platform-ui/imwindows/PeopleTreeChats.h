#pragma once
// People trees open a person's chat the way the start-up tip promises.
#include <functional>

#include <wx/string.h>
#include <wx/treebase.h>

namespace dax {
class wxTreeListCtrl;
}

/// Answers the bare JID of a person's row, empty for any other row.
using PersonOfRow = std::function<wxString(const wxTreeItemId&)>;

/// A double click, Return or the context-menu key on a person's row of
/// `tree` opens that person's chat window; any other row keeps the tree's
/// own handling (a department opens or closes).
void OpenChatsFromTree(dax::wxTreeListCtrl* tree, PersonOfRow personOf);
/// The same for a tree whose person rows carry OrtTreeList::ItemData.
void OpenChatsFromTree(dax::wxTreeListCtrl* tree);

/// Makes (or finds) the chat window of `jid` and brings it forward; false
/// when no window can be made for it.
bool OpenPersonChat(const wxString& jid);
