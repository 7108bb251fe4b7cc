#include "PeopleTreeChats.h"

#include <wx/treectrl.h>

#include "DaxChatRoom.h"
#include "ChatHelpers.h"
#include "MessageManager.h"
#include "OrtTreeList.h"
#include "wxTreeListCtrl.h"
#include "wxTreeListDefs.h"
#include "wxTreeListItemEvent.h"
#include "wxTreeListMainWindow.h"

namespace {
/// The row the keyboard acts on: the selected one, else the current one.
wxTreeItemId KeyboardRow(const dax::wxTreeListCtrl& tree) {
    const wxTreeItemId selected = tree.GetSelection();
    if (selected.IsOk()) return selected;
    return tree.GetMainWindow() ? tree.GetMainWindow()->GetCurItem() : wxTreeItemId();
}
}  // namespace

bool OpenPersonChat(const wxString& jid) {
    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* room = rooms->CreateSingleUserChatRoom(jid);
    if (!room) return false;
    rooms->ShowRoom(room);
    room->FocusInput();  // the user opened it to write, an open one too
    return true;
}

void OpenChatsFromTree(dax::wxTreeListCtrl* tree, PersonOfRow personOf) {
    tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [personOf](wxTreeEvent& event) {
        const wxString jid = personOf(event.GetItem());
        // Not handled: the tree opens or closes a department itself.
        if (jid.empty() || !OpenPersonChat(jid)) event.Skip();
    });
    // Return in the tree arrives as the tree's own Enter event, never as an activation.
    tree->Bind(wxEventTypeTag<dax::wxTreeListItemEvent>(dax::wxEVT_COMMAND_TREE_ITEM_ENTER),
               [tree, personOf](dax::wxTreeListItemEvent& event) {
                   const wxTreeItemId row = KeyboardRow(*tree);
                   if (!row.IsOk()) return event.Skip();
                   const wxString jid = personOf(row);
                   if (!jid.empty()) {
                       OpenPersonChat(jid);
                   } else if (tree->HasChildren(row)) {
                       tree->Toggle(row);
                   } else {
                       event.Skip();
                   }
               });
    tree->Bind(wxEVT_CONTEXT_MENU, [tree, personOf](wxContextMenuEvent& event) {
        // Only the keyboard's menu key (no position); a right click keeps its own meaning.
        const wxTreeItemId row = event.GetPosition() == wxDefaultPosition ? KeyboardRow(*tree) : wxTreeItemId();
        const wxString jid = row.IsOk() ? personOf(row) : wxString();
        if (jid.empty() || !OpenPersonChat(jid)) event.Skip();
    });
}

void OpenChatsFromTree(dax::wxTreeListCtrl* tree) {
    OpenChatsFromTree(tree, [tree](const wxTreeItemId& row) {
        const auto* data = row.IsOk() ? dynamic_cast<const OrtTreeList::ItemData*>(tree->GetItemData(row)) : nullptr;
        return data && data->isUser ? GetJidWithoutResource(data->Id()) : wxString();
    });
}
