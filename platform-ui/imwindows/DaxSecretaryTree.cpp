/*
 * Keeps a list of candidates in which the chosen secretary's row is bold. Rows and their lookup by
 * JID come from the base class; this class adds the choice, held in m_chosen in the spelling of
 * the listed row. Activating a row reports the change to the parent, while choosing through the
 * public methods stays silent.
 */
#include "DaxSecretaryTree.h"

#include "ChatHelpers.h"
#include "DaxUserSimpleInfo.h"

DaxSecretaryTree::DaxSecretaryTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style, const wxValidator& validator, const wxString& name)
    : DaxSelectedTree(parent, id, pos, size, style, validator, name) {
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &DaxSecretaryTree::OnActivated, this);
}

void DaxSecretaryTree::InsertSelSecItem(const wxString& jid) {
    const wxString bare = GetJidWithoutResource(jid);
    if (bare.empty()) return;
    if (!TestIsIn(bare)) {
        const DaxUserSimpleInfo user = GetUserSimpleInfo(bare);
        if (user.IsValid())
            InsertUserItem(GetRootItem(), user);
        else
            AddRow(GetRootItem(), bare, bare, -1);
    }
    ChooseSecretary(bare);
}

bool DaxSecretaryTree::ChooseSecretary(const wxString& jid) {
    if (!TestIsIn(jid)) return false;
    // The old row loses its bold face before the new one gets it, so choosing the same user again
    // leaves the row bold.
    if (!m_chosen.empty()) MarkRow(m_chosen, false);
    for (const wxString& listed : GetSelected(0))
        if (listed.CmpNoCase(jid) == 0) m_chosen = listed;
    MarkRow(m_chosen, true);
    return true;
}

void DaxSecretaryTree::MarkRow(const wxString& jid, bool chosen) {
    void* cookie = nullptr;
    for (wxTreeItemId item = GetFirstChild(GetRootItem(), cookie); item.IsOk();
         item = GetNextChild(GetRootItem(), cookie)) {
        if (JidOf(item).CmpNoCase(jid) == 0) SetItemBold(item, chosen);
    }
}

bool DaxSecretaryTree::RemoveUser(const wxString& jid) {
    if (!DaxSelectedTree::RemoveUser(jid)) return false;
    // Keeps GetSelSecID() from naming a user who is no longer listed; the Delete key gets here
    // too, through the virtual call.
    if (m_chosen.CmpNoCase(jid) == 0) m_chosen.clear();
    return true;
}

void DaxSecretaryTree::OnActivated(wxTreeEvent& event) {
    const wxString jid = JidOf(event.GetItem());
    if (jid.empty() || jid == m_chosen) return;
    ChooseSecretary(jid);
    NotifyChanged();
}
