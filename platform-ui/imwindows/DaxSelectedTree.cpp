/*
 * Keeps a list of users in step with the tree: m_rows pairs a lower-case JID with its row, in the
 * order of adding, and answers lookups without walking the tree. Rows are to be added through
 * AddRow() and removed through RemoveUser(), otherwise the two drift apart. Of the methods here,
 * only the Delete key handler reports changes; adding or removing from code stays silent.
 */
#include "DaxSelectedTree.h"

#include <algorithm>

#include "ChatHelpers.h"
#include "DaxUserSimpleInfo.h"

wxDEFINE_EVENT(daxEVT_SELECTED_TREE_CHANGED, wxCommandEvent);

DaxSelectedTree::DaxSelectedTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                 const wxValidator& validator, const wxString& name)
    : OrtTreeList(parent, id, pos, size, style, validator, name) {
    m_showsOrganisation = false;
    m_opensChats = false;
    Bind(wxEVT_KEY_DOWN, &DaxSelectedTree::OnKeyDown, this);
}

// Only case is folded. A resource is not stripped, so the caller passes a bare JID.
bool DaxSelectedTree::TestIsIn(const wxString& jid) const {
    const wxString key = jid.Lower();
    return std::any_of(m_rows.begin(), m_rows.end(), [&](const auto& row) { return row.first == key; });
}

wxTreeItemId DaxSelectedTree::AddRow(const wxTreeItemId& parent, const wxString& jid, const wxString& label,
                                     int image) {
    const wxString key = jid.Lower();
    // A known user's row is answered as it is; the label and image passed now are dropped.
    for (const auto& row : m_rows)
        if (row.first == key) return row.second;
    const wxTreeItemId item = AppendItem(parent.IsOk() ? parent : GetRootItem(), label,
                                         image < 0 ? kImageOffline : image, -1, new ItemData(true, jid, label));
    m_rows.emplace_back(key, item);
    return item;
}

wxTreeItemId DaxSelectedTree::InsertUserItem(const wxTreeItemId& parent, const DaxUserSimpleInfo& user,
                                             wxTreeItemData* data, int image, bool) {
    delete data;  // the row keeps its own data
    const wxString jid = GetJidWithoutResource(user.GetUserJid());
    const wxString nick = user.GetNick();
    return AddRow(parent, jid, nick.empty() ? jid : nick + " (" + jid + ")", image);
}

wxString DaxSelectedTree::JidOf(const wxTreeItemId& item) const {
    const auto* data = item.IsOk() ? static_cast<const ItemData*>(GetItemData(item)) : nullptr;
    return data ? data->Id() : wxString();
}

wxArrayString DaxSelectedTree::GetSelected(int) const {
    wxArrayString jids;
    for (const auto& row : m_rows) jids.Add(JidOf(row.second));
    return jids;
}

bool DaxSelectedTree::RemoveUser(const wxString& jid) {
    const wxString key = jid.Lower();
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const auto& row) { return row.first == key; });
    if (it == m_rows.end()) return false;
    // Copied before the erase, which invalidates the iterator.
    const wxTreeItemId item = it->second;
    m_rows.erase(it);
    Delete(item);
    return true;
}

void DaxSelectedTree::NotifyChanged() {
    wxCommandEvent changed(daxEVT_SELECTED_TREE_CHANGED, GetId());
    changed.SetEventObject(this);
    ProcessWindowEvent(changed);
}

void DaxSelectedTree::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_DELETE && event.GetKeyCode() != WXK_NUMPAD_DELETE) {
        event.Skip();
        return;
    }
    wxArrayTreeItemIds selections;
    GetSelections(selections);
    wxArrayString jids;
    // The JIDs are collected before anything is deleted, because deleting rows makes their item
    // ids stale.
    for (wxTreeItemId item : selections) jids.Add(JidOf(item));
    bool removed = false;
    // RemoveUser() stands left of the ||, so it runs for each JID even after one was removed;
    // being virtual, it also lets a derived class update its own state.
    for (const wxString& jid : jids) removed = RemoveUser(jid) || removed;
    if (removed) NotifyChanged();
}
