#pragma once
// Tree event with the tree-list's column, hit result and move parents.
#include <wx/treectrl.h>

#include "wxTreeListDefs.h"

namespace dax {

/// Every tree event of the tree-list; handlers of tree events receive it
/// as a wxTreeEvent (it keeps wxTreeEvent's class information).
class wxTreeListItemEvent : public wxTreeEvent {
public:
    explicit wxTreeListItemEvent(wxEventType type = wxEVT_NULL, int id = 0)
        : wxTreeEvent(type, id) {}
    wxTreeListItemEvent(const wxTreeListItemEvent& other) = default;

    int GetColumn() const { return m_column; }
    void SetColumn(int column) { m_column = column; }
    int GetHitResult() const { return m_hitResult; }
    void SetHitResult(int flags) { m_hitResult = flags; }
    wxTreeListItem* GetOldParent() const { return m_oldParent; }
    void SetOldParent(wxTreeListItem* item) { m_oldParent = item; }
    wxTreeListItem* GetNewParent() const { return m_newParent; }
    void SetNewParent(wxTreeListItem* item) { m_newParent = item; }

    /// A queued copy keeps column and hit result but not the parents, which
    /// may be gone by the time it is handled.
    wxEvent* Clone() const override;

private:
    int m_column = 0;
    int m_hitResult = 0;
    wxTreeListItem* m_oldParent = nullptr;
    wxTreeListItem* m_newParent = nullptr;
};

}  // namespace dax
