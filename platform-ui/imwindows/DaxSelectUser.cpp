/*
 * Builds a tree with two branches, the organisation's departments and the contact groups, and
 * answers which rows are selected. Departments and users are read from the store once, but their
 * rows are created a level at a time by FillDepart(), when a department is expanded or when a
 * Select method has to reach into it. Group rows are created at once. Each row below the hidden
 * root carries a kind and a value, which the lookups and results go by, while m_pickOrder
 * remembers the order of picking.
 */
#include "DaxSelectUser.h"

#include <algorithm>
#include <set>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "RosterContacts.h"

class DaxSelectUser::ItemData : public wxTreeItemData {
public:
    ItemData(Kind kind, const wxString& value) : kind(kind), value(value) {}
    Kind kind;
    wxString value;
    // Set once a department's rows are created, so that opening it again does not add them twice.
    bool filled = false;
};

DaxSelectUser::DaxSelectUser(wxWindow* parent, int, bool multiple, const wxString& title, wxWindowID id,
                             const wxString& prompt, const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style | wxRESIZE_BORDER) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, prompt), 0, wxALL, 6);
    m_tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | (multiple ? wxTR_MULTIPLE : 0));
    sizer->Add(m_tree, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
    const wxTreeItemId root = m_tree->AddRoot(wxEmptyString);
    // Headings carry a kind of their own, so a selected heading is left out of the users,
    // departments and groups answered.
    m_orgRoot = m_tree->AppendItem(root, _("Organisation"), -1, -1, new ItemData(Kind::Heading, wxEmptyString));
    m_groupRoot = m_tree->AppendItem(root, _("Contact groups"), -1, -1, new ItemData(Kind::Heading, wxEmptyString));
    m_tree->Bind(wxEVT_TREE_ITEM_EXPANDING, &DaxSelectUser::OnExpanding, this);
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &DaxSelectUser::OnSelected, this);
    LoadOrganisation();
    LoadGroups();
    m_tree->Expand(m_orgRoot);
}

void DaxSelectUser::LoadOrganisation() {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    DaxPeopleStore* store = DaxPeopleStore::ForFolder(job->GetUserLocal());
    if (!store) return;
    const wxString server = job->GetServername().Lower();
    m_departs = store->LoadDeparts(server);
    int64_t cursor = 0;
    for (;;) {
        // The same cursor is handed to each call so that reading goes on where the last slice
        // ended; an empty slice ends the loop.
        std::vector<OrgUserRecord> slice = store->LoadUsers(server, &cursor, 2000);
        if (slice.empty()) break;
        for (OrgUserRecord& user : slice) {
            // Has to come before the move in the next line, which may leave the record's strings
            // empty. The key is lower-case because SelectUser() looks up in lower case.
            m_departOfUser[user.jid.Lower()] = user.depart;
            m_usersByDepart[user.depart].push_back(std::move(user));
        }
    }
    std::set<wxString> known;
    for (const OrgDepartRecord& d : m_departs) known.insert(d.id);
    // Top-level departments first; the rest appear as their parents open.
    for (const OrgDepartRecord& d : m_departs) {
        // A department whose parent was not loaded is placed at the top too, or it could not be
        // reached. With A (no parent), B (parent A) and C (parent X, not loaded), A and C get rows
        // here and B waits until A opens.
        if (!d.parent.empty() && known.count(d.parent)) continue;
        const wxTreeItemId item = m_tree->AppendItem(m_orgRoot, d.name, -1, -1, new ItemData(Kind::Depart, d.id));
        // Shows the expand button although no child row exists yet; without it the user could not
        // open the department and have it filled.
        m_tree->SetItemHasChildren(item, true);
    }
}

void DaxSelectUser::LoadGroups() {
    for (const wxString& group : RosterContacts::GetInstance()->GetGroups()) {
        const wxTreeItemId g = m_tree->AppendItem(m_groupRoot, group, -1, -1, new ItemData(Kind::Group, group));
        // A contact in two groups gets a row in both; Selected() answers the JID once.
        for (const RosterContact& c : RosterContacts::GetInstance()->GetContacts())
            if (c.groups.Index(group) != wxNOT_FOUND)
                m_tree->AppendItem(g, c.name.empty() ? c.jid : c.name, -1, -1, new ItemData(Kind::User, c.jid));
    }
}

void DaxSelectUser::FillDepart(const wxTreeItemId& item) {
    auto* data = dynamic_cast<ItemData*>(m_tree->GetItemData(item));
    if (!data || data->kind != Kind::Depart || data->filled) return;
    data->filled = true;
    for (const OrgDepartRecord& d : m_departs)
        if (d.parent == data->value) {
            const wxTreeItemId sub = m_tree->AppendItem(item, d.name, -1, -1, new ItemData(Kind::Depart, d.id));
            m_tree->SetItemHasChildren(sub, true);
        }
    const auto users = m_usersByDepart.find(data->value);
    if (users != m_usersByDepart.end())
        for (const OrgUserRecord& u : users->second)
            m_tree->AppendItem(item, u.name.empty() ? u.jid : u.name, -1, -1, new ItemData(Kind::User, u.jid));
    // Nothing was added, so the expand button promised in advance is taken away.
    if (!m_tree->ItemHasChildren(item) || m_tree->GetChildrenCount(item, false) == 0) m_tree->SetItemHasChildren(item, false);
}

void DaxSelectUser::OnExpanding(wxTreeEvent& event) {
    FillDepart(event.GetItem());
    event.Skip();
}

void DaxSelectUser::OnSelected(wxTreeEvent& event) {
    NotePicked(event.GetItem());
    event.Skip();
}

// A row keeps the place of its first pick. Rows deselected later stay in m_pickOrder and are
// filtered out by Selected(); the ids stay valid because this class deletes no rows.
void DaxSelectUser::NotePicked(const wxTreeItemId& item) {
    if (item.IsOk() && std::find(m_pickOrder.begin(), m_pickOrder.end(), item) == m_pickOrder.end())
        m_pickOrder.push_back(item);
}

wxArrayString DaxSelectUser::Selected(Kind kind) const {
    wxArrayString out;
    wxArrayTreeItemIds selected;
    m_tree->GetSelections(selected);
    // Picked items first, in the order they were picked; any other selection after.
    std::vector<wxTreeItemId> items;
    for (const wxTreeItemId& item : m_pickOrder)
        if (m_tree->IsSelected(item)) items.push_back(item);
    for (wxTreeItemId item : selected)
        if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    for (const wxTreeItemId& item : items) {
        const auto* data = dynamic_cast<ItemData*>(m_tree->GetItemData(item));
        if (data && data->kind == kind && out.Index(data->value) == wxNOT_FOUND) out.Add(data->value);
    }
    return out;
}

wxArrayString DaxSelectUser::GetSelectedUsers() const { return Selected(Kind::User); }
wxArrayString DaxSelectUser::GetSelectedDeparts() const { return Selected(Kind::Depart); }
wxArrayString DaxSelectUser::GetSelectedGroups() const { return Selected(Kind::Group); }

wxTreeItemId DaxSelectUser::FindChild(const wxTreeItemId& parent, Kind kind, const wxString& value) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = m_tree->GetFirstChild(parent, cookie); c.IsOk(); c = m_tree->GetNextChild(parent, cookie)) {
        const auto* data = dynamic_cast<ItemData*>(m_tree->GetItemData(c));
        if (data && data->kind == kind && data->value.CmpNoCase(value) == 0) return c;
    }
    return wxTreeItemId();
}

wxTreeItemId DaxSelectUser::FindDepartItem(const wxString& id) {
    // The chain of departments from the top down to `id`.
    std::vector<wxString> chain;
    // Climbs from id to its parent and puts each step in front: for c under b under a the chain
    // becomes a, b, c. The limit of 64 steps ends the climb if the parents form a loop.
    for (wxString cur = id; !cur.empty() && chain.size() < 64;) {
        chain.insert(chain.begin(), cur);
        wxString parent;
        for (const OrgDepartRecord& d : m_departs)
            if (d.id == cur) parent = d.parent;
        cur = parent;
    }
    wxTreeItemId item = m_orgRoot;
    for (const wxString& step : chain) {
        // Rows of an unopened department may not exist yet, so each level is filled before it is
        // searched.
        FillDepart(item);
        const wxTreeItemId next = FindChild(item, Kind::Depart, step);
        // A step without a row is skipped: for C with the unloaded parent X the chain is X, C; X
        // is not found, and C is then found at the top level.
        if (next.IsOk()) item = next;
    }
    return item == m_orgRoot ? wxTreeItemId() : item;
}

// Searches the organisation first and the contact groups only if that gave no row, so a user found
// in both is selected in the department. On failure the selection stays as it was.
bool DaxSelectUser::SelectUser(const wxString& jid) {
    const auto depart = m_departOfUser.find(GetJidWithoutResource(jid).Lower());
    wxTreeItemId item;
    if (depart != m_departOfUser.end()) {
        const wxTreeItemId d = FindDepartItem(depart->second);
        if (d.IsOk()) {
            FillDepart(d);
            item = FindChild(d, Kind::User, jid);
        }
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId g = m_tree->GetFirstChild(m_groupRoot, cookie); !item.IsOk() && g.IsOk();
         g = m_tree->GetNextChild(m_groupRoot, cookie))
        item = FindChild(g, Kind::User, jid);
    if (!item.IsOk()) return false;
    m_tree->SelectItem(item, true);
    // Noted here as well as in OnSelected(), so the order does not depend on the control sending
    // an event; a repeated note is ignored.
    NotePicked(item);
    return true;
}

bool DaxSelectUser::SelectDepart(const wxString& id) {
    const wxTreeItemId item = FindDepartItem(id);
    if (!item.IsOk()) return false;
    m_tree->SelectItem(item, true);
    NotePicked(item);
    return true;
}

bool DaxSelectUser::SelectGroup(const wxString& name) {
    const wxTreeItemId item = FindChild(m_groupRoot, Kind::Group, name);
    if (!item.IsOk()) return false;
    m_tree->SelectItem(item, true);
    NotePicked(item);
    return true;
}
