// The contact-group page.
#include "GroupPanel.h"

#include <algorithm>
#include <map>

#include <wx/combobox.h>

#include "DaxGroupTree.h"
#include "MenuEvents.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "OrgEventTypes.h"
#include "OrgTabPanel.h"
#include "OrgUtil.h"

// The client data of the server box links each item to its tree: item 0 holds the signed-in
// server's tree, and a branch item holds null until it is first picked. The box stays hidden until
// InitTree finds branch servers.
GroupPanel::GroupPanel(wxWindow* parent, int mode, int id) : m_mode(mode) {
    wxPanel::Create(parent, id, wxPoint(0, 0), wxSize(100, 100), wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    m_serverBox = new wxComboBox(this, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    m_serverBox->Hide();
    m_tree = NewTree(wxString(), true);
    m_serverBox->Append(_("Localhost"), static_cast<void*>(m_tree));
    m_serverBox->SetSelection(0);

    Bind(wxEVT_SIZE, &GroupPanel::OnSize, this);
    Bind(jabEVT_JABBER_SVRSMODIFY, &GroupPanel::OnServersModify, this);
    Bind(jabEVT_JABBER_SERVERCHANGE, &GroupPanel::OnServerChange, this);
    Bind(wxEVT_COMMAND_COMBOBOX_SELECTED, &GroupPanel::OnServerSelected, this);
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    centre->Register(this, jabEVT_JABBER_SVRSMODIFY, "GroupPanel", "jabEVT_JABBER_SVRSMODIFY");
    centre->Register(this, cltEVT_MYCONTACT_REFRESH, "GroupPanel", "cltEVT_MYCONTACT_REFRESH");
    Bind(cltEVT_MYCONTACT_REFRESH, &GroupPanel::OnMyContactRefresh, this);
    centre->Register(this, jabEVT_JABBER_SERVERCHANGE, "GroupPanel", "jabEVT_JABBER_SERVER_CHANGE");
}

// Clears the loaded flag of each server that has a tree, so that a panel built later loads its
// groups again. A tree without a server name stands for the signed-in server, so the flag is
// looked up under that server's name.
GroupPanel::~GroupPanel() {
    if (m_serverBox) {
        const wxString signedIn = DaxJabberJob::GetInstance()->GetServername();
        for (unsigned i = 0; i < m_serverBox->GetCount(); ++i) {
            auto* tree = static_cast<DaxGroupTree*>(m_serverBox->GetClientData(i));
            if (!tree) continue;
            const wxString server = tree->GetServerName().empty() ? signedIn : tree->GetServerName();
            OrgUtil::GetInstance()->SetGroupServerIsload(server, false);
            m_serverBox->SetClientData(i, nullptr);
            tree->Destroy();
        }
        m_serverBox->Clear();
    }
    m_tree = nullptr;
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
}

// An empty server name makes the signed-in server's tree, the only kind that is given m_mode; a
// named one is marked as belonging to another server. With show false the tree starts hidden,
// which lets OnServersModify fill it before it appears.
DaxGroupTree* GroupPanel::NewTree(const wxString& server, bool show) {
    auto* tree = new DaxGroupTree(this, -1, wxDefaultPosition, wxDefaultSize, kPeopleTreeStyle);
    if (!show) tree->Hide();
    OrgTabPanel::ApplySelectionColours(tree);
    if (server.empty()) {
        tree->SetMode(m_mode);
    } else {
        tree->SetOtherServer(1);
        tree->SetServerName(server);
    }
    OrgTabPanel::ConnectScroll(tree, dynamic_cast<OrgTabPanel*>(GetParent()));
    return tree;
}

// Null for wxNOT_FOUND, for an index past the end, and for a branch item that has not been picked
// yet.
DaxGroupTree* GroupPanel::TreeOfItem(int item) const {
    if (!m_serverBox || item < 0 || item >= static_cast<int>(m_serverBox->GetCount())) return nullptr;
    return static_cast<DaxGroupTree*>(m_serverBox->GetClientData(item));
}

// The menu's refresh (2): the groups are fetched again and refill the tree.
void GroupPanel::OnMyContactRefresh(wxCommandEvent& event) {
    event.Skip();
    if (event.GetInt() == 2 && m_tree) m_tree->LoadGroup();
}

// A second call would append the branch servers again. They are added by display name only,
// without a tree; OnServerSelected builds one on the first pick.
void GroupPanel::InitTree() {
    if (!m_tree) return;
    OrgUtil* org = OrgUtil::GetInstance();
    if (org->GetBranchServerCount() > 0 && m_tree->GetServerName().empty()) {
        const std::map<wxString, wxString> names = org->GetServerNameMap();
        for (const SERVER_INFOMATION& info : org->GetServerInfos()) {
            if (info.name.empty() || info.key.empty()) continue;
            auto it = names.find(info.key);
            if (it != names.end()) m_serverBox->Append(it->second);
        }
        m_serverBox->Show();
        m_tree->OnInitData();
        m_tree->LoadGroup();
        Relayout();
    } else {
        m_tree->OnInitData();
        m_tree->LoadGroup();
    }
}

void GroupPanel::OnSize(wxSizeEvent& event) {
    Relayout();
    event.Skip();
}

// Moves the selected branch to its backup server by replacing its tree. Nothing happens for
// Localhost, without a backup, or when the tree already belongs to the backup.
void GroupPanel::OnServersModify(JabberEvent& event) {
    event.Skip();
    if (!m_serverBox) return;
    const wxString display = m_serverBox->GetValue();
    if (display == _("Localhost")) return;
    wxString backup;
    OrgUtil* org = OrgUtil::GetInstance();
    org->GetBranchBackupServer(display, backup);
    const int selected = m_serverBox->GetSelection();
    DaxGroupTree* old = TreeOfItem(selected);
    if (backup.empty() || (old && backup == old->GetServerName())) return;

    DaxGroupTree* tree = NewTree(backup, false);
    // The item is removed and later appended with the new tree, so it moves to the end: with
    // Localhost, East and West in the box and East selected, the order becomes Localhost, West,
    // East and the selection goes from 1 to 2.
    if (selected != wxNOT_FOUND) {
        m_serverBox->SetClientData(selected, nullptr);
        m_serverBox->Delete(selected);
    }
    if (old) old->Destroy();
    // Relayout and OnMyContactRefresh test m_tree, so null keeps them off the destroyed tree until
    // the new one is in place.
    m_tree = nullptr;
    const int item = m_serverBox->Append(display, static_cast<void*>(tree));
    m_serverBox->SetSelection(item);
    org->SetGroupSelServer(tree->GetServerName());
    tree->OnInitData();
    tree->LoadGroup();
    tree->Show();
    m_tree = tree;
    Relayout();
}

void GroupPanel::OnServerChange(JabberEvent& event) { event.Skip(); }

// The display name is turned back into a server key, without regard to case. No match leaves the
// key empty, which is also the server name of the signed-in server's tree.
void GroupPanel::OnServerSelected(wxCommandEvent& event) {
    if (!m_serverBox) return;
    const int item = event.GetSelection();
    if (item < 0 || item >= static_cast<int>(m_serverBox->GetCount())) return;
    const wxString text = m_serverBox->GetValue();
    wxString key;
    for (const auto& entry : OrgUtil::GetInstance()->GetServerNameMap())
        if (entry.second.CmpNoCase(text) == 0) {
            key = entry.first;
            break;
        }
    DaxGroupTree* tree = TreeOfItem(item);
    // A branch picked for the first time has no tree yet. The one built here is kept in the item,
    // so a later pick with the same key shows it again.
    if (!tree || tree->GetServerName().CmpNoCase(key) != 0) {
        tree = NewTree(key, true);
        m_serverBox->SetClientData(item, static_cast<void*>(tree));
    }
    if (tree == m_tree) return;
    OrgUtil* org = OrgUtil::GetInstance();
    org->SetGroupSelServer(tree->GetServerName());
    wxString server = tree->GetServerName();
    if (server.empty()) {
        server = DaxJabberJob::GetInstance()->GetServername();
        org->SetGroupServerIsload(server, true);
    }
    if (!org->GetGroupServerIsload()) {
        tree->OnInitData();
        tree->LoadGroup();
        org->SetGroupServerIsload(server, true);
    }
    tree->Show();
    if (m_tree) m_tree->Hide();
    m_tree = tree;
    // Relayout sizes only m_tree, so a tree that was hidden while the panel changed size gets its
    // current size here.
    Relayout();
    if (text != _("Localhost")) org->GetServers("servercheck", text, tree->GetServerName());
}

// In a client area of 300 by 400 the tree is 378 high from y 22 when the box is shown, and 399
// high from y 1 when it is not. The floor of 0 matters for a very low panel: a height of 10 would
// otherwise give 10 - 22 = -12.
void GroupPanel::Relayout() {
    const wxSize size = GetClientSize();
    if (m_serverBox && m_serverBox->IsShown()) {
        m_serverBox->SetSize(0, 0, size.x, 20);
        if (m_tree) m_tree->SetSize(0, 22, size.x, std::max(0, size.y - 22));
    } else if (m_tree) {
        m_tree->SetSize(0, 1, size.x, std::max(0, size.y - 1));
    }
    Refresh(true);
}
