// The organisation page.
#include "OrgPanel.h"

#include <algorithm>
#include <map>

#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/stattext.h>

#include "ChatHelpers.h"
#include "ConfUtil.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DeskphoneManager.h"
#include "EmailServerEnum.h"
#include "InterfaceLabelsManager.h"
#include "JabberEventTypes.h"
#include "MyPanelManager.h"
#include "MyWebManager.h"
#include "OrgEventTypes.h"
#include "MySecretaryManager.h"
#include "OrgSettings.h"
#include "OrgTabPanel.h"
#include "OrgUtil.h"
#include "OrtTreeList.h"
#include "PresenceManager.h"
#include "SignInEvents.h"
#include "SystemConfigManage.h"
#include "UnReadEmailManager.h"
#include "UserRightsManager.h"
#include "VCardUtil.h"
#include "WeatherManager.h"

// The base panel is default-constructed, so Create must run before any child is made or placed in
// it.
OrgPanel::OrgPanel(wxWindow* parent, int id, int tabId) : m_onlineTimer(this, kOnlineTimerId), m_tabId(tabId) {
    wxPanel::Create(parent, id, wxPoint(0, 0), wxSize(100, 100), wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    m_serverBox = new wxComboBox(this, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    m_serverBox->Hide();
    // An empty server name stands for the signed-in server; this first tree becomes item 0 of the
    // server box below.
    m_tree = NewTree(wxString(), true);
    m_onlineLabel = new wxStaticText(this, -1, _("Loading online user total num... "), wxDefaultPosition,
                                     wxDefaultSize, 0);

    Bind(wxEVT_SIZE, &OrgPanel::OnSize, this);
    Bind(jabEVT_JABBER_LOGIN_SUCCESS, &OrgPanel::OnLoginSuccess, this);
    Bind(cltEVT_ORG_REFRESH, &OrgPanel::OnOrgRefresh, this);
    Bind(jabEVT_JABBER_CONNECTION_LOST, &OrgPanel::OnConnectionLost, this);
    Bind(jabEVT_JABBER_SVRSCOME, &OrgPanel::OnServersCome, this);
    Bind(jabEVT_JABBER_SVRSMODIFY, &OrgPanel::OnServersModify, this);
    Bind(jabEVT_JABBER_SERVERCHANGE, &OrgPanel::OnServerChange, this);
    Bind(wxEVT_COMMAND_COMBOBOX_SELECTED, &OrgPanel::OnServerSelected, this);
    Bind(cltEVT_LOGIN_WITHOUTSERVER, &OrgPanel::OnLoginOffline, this);
    Bind(wxEVT_TIMER, &OrgPanel::OnOnlineTimer, this, kOnlineTimerId);
    Bind(jabEVT_JABBER_TOTAL_ONLINE_USER_COME, &OrgPanel::OnOnlineUserCount, this);
    Bind(jabEVT_JABBER_MYPRESENCE, &OrgPanel::OnMyPresence, this);

    // Each type registered here has its handler bound above. The size, combo box and timer events
    // arise in this panel or its children and need no registration.
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    centre->Register(this, jabEVT_JABBER_LOGIN_SUCCESS, "OrgPanel", "jabEVT_JABBER_LOGIN_SUCCESS");
    centre->Register(this, cltEVT_ORG_REFRESH, "OrgPanel", "cltEVT_ORG_REFRESH");
    centre->Register(this, jabEVT_JABBER_CONNECTION_LOST, "OrgPanel", "jabEVT_JABBER_CONNECTION_LOST");
    centre->Register(this, jabEVT_JABBER_SVRSCOME, "OrgPanel", "jabEVT_JABBER_SVRSCOME");
    centre->Register(this, jabEVT_JABBER_SVRSMODIFY, "OrgPanel", "jabEVT_JABBER_SVRSMODIFY");
    centre->Register(this, jabEVT_JABBER_SERVERCHANGE, "OrgPanel", "jabEVT_JABBER_SERVER_CHANGE");
    centre->Register(this, cltEVT_LOGIN_WITHOUTSERVER, "OrgPanel", "cltEVT_LOGIN_WITHOUTSERVER");
    centre->Register(this, jabEVT_JABBER_TOTAL_ONLINE_USER_COME, "OrgPanel", "jabEVT_JABBER_TOTAL_ONLINE_USER_COME");
    centre->Register(this, jabEVT_JABBER_MYPRESENCE, "OrgPanel", "jabEVT_JABBER_MYPRESENCE");

    // The item's client data is the pointer to its tree. TreeOfItem relies on this for every item,
    // so any code that replaces a tree must also update the item.
    m_serverBox->Append(_("Localhost"), static_cast<void*>(m_tree));
    m_serverBox->SetSelection(0);
}

OrgPanel::~OrgPanel() {
    if (m_serverBox) {
        for (unsigned i = 0; i < m_serverBox->GetCount(); ++i) {
            // Trees are reached through the box, which also finds the hidden ones of servers not
            // selected now. The item lets go of its pointer before the tree is destroyed, so the
            // box never holds a dead one.
            auto* tree = static_cast<OrtTreeList*>(m_serverBox->GetClientData(i));
            m_serverBox->SetClientData(i, nullptr);
            if (tree) tree->Destroy();
        }
        m_serverBox->Clear();
    }
    m_tree = nullptr;
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    if (m_onlineTimer.IsRunning()) m_onlineTimer.Stop();
}

// Makes a tree as a child of this panel, but does not enter it in the server box; the caller does
// that. A tree without a server name carries the panel's tab id, one with a name is marked as
// belonging to another server.
OrtTreeList* OrgPanel::NewTree(const wxString& server, bool show) {
    auto* tree = new OrtTreeList(this, -1, wxDefaultPosition, wxDefaultSize, kPeopleTreeStyle, wxDefaultValidator,
                                 "treelistctrl");
    if (!show) tree->Hide();
    OrgTabPanel::ApplySelectionColours(tree);
    if (server.empty()) {
        tree->SetTabId(m_tabId);
    } else {
        tree->SetOtherServer(1);
        tree->SetServerName(server);
    }
    // When the parent is not an OrgTabPanel the cast gives null, and ConnectScroll then connects
    // nothing.
    OrgTabPanel::ConnectScroll(tree, dynamic_cast<OrgTabPanel*>(GetParent()));
    return tree;
}

// Gives null for wxNOT_FOUND, for an index past the end, and for a branch item whose tree has not
// been made yet.
OrtTreeList* OrgPanel::TreeOfItem(int item) const {
    if (!m_serverBox || item < 0 || item >= static_cast<int>(m_serverBox->GetCount())) return nullptr;
    return static_cast<OrtTreeList*>(m_serverBox->GetClientData(item));
}

void OrgPanel::OnSize(wxSizeEvent& event) {
    Relayout();
    event.Skip();
}

// Sends the requests for the signed-in server, then shows what the local store already holds,
// starts the online count and last asks for the other features' data.
void OrgPanel::OnLoginSuccess(JabberEvent& event) {
    event.Skip();
    if (!m_tree) return;
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    SetTipWhenCloseOther(true);
    const wxString myJid = job->GetMyJid();
    const wxString server = job->GetServername();
    // Server names are compared without regard to case, so a mere change of spelling does not
    // count as a new server.
    if (GetLastServename().CmpNoCase(server) != 0) {
        SetLastServename(server);
        m_tree->Refresh(false);
    } else if (IsForceUpdateDepartment()) {
        if (DaxPeopleStore* store = OrgUtil::PeopleStore()) store->DeleteAll();
        m_tree->Refresh(false);
    }
    OrgUtil* org = OrgUtil::GetInstance();
    org->GetServers("", "", "");
    org->GetUserInfo(GetJidWithoutResource(myJid), true);
    VCardUtil::GetInstance()->SendGetVCard(myJid, false);

    // The saved update time is sent only if the store knows the signed-in user by name. Otherwise
    // "0" is sent and orgupdatetime.ini is removed, so that a time left from an earlier store
    // cannot outlive the people it described.
    wxString updateTime = "0";
    DaxPeopleStore* store = OrgUtil::PeopleStore();
    if (store && !store->GetUserSimpleInfo(GetJidWithoutResource(myJid)).name.empty()) {
        updateTime = org->GetOrgUpdatetime(server);
    } else {
        const wxString folder = job->GetUserLocal();
        if (!folder.empty()) {
            // wxPATH_MKDIR_FULL also creates missing parent folders; 0700 limits access to the
            // owner where the platform uses such modes.
            if (!wxFileName::DirExists(folder)) wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
            const wxString file = wxFileName(folder, "orgupdatetime.ini").GetFullPath();
            if (wxFileName::FileExists(file)) wxRemoveFile(file);
        }
    }
    org->SetOrgSelServer(server);
    org->GetDepart("0", updateTime, "", "");
    // Completion is announced here only if the stored tree could be loaded.
    if (m_tree->TryLoadTree()) {
        wxCommandEvent done(cltEVT_LOAD_COMPLETE, 0);
        job->SendEvent(done, 0);
        m_tree->LoadMyDepart(false);
    }
    // Starting a wxTimer that already runs restarts it, so a second sign-in does not double the
    // requests. The first tick comes after a full interval of 10 seconds.
    m_onlineTimer.Start(kOnlineIntervalMs, wxTIMER_CONTINUOUS);

    SystemConfigManage::GetInstance()->GetSystemConfig();
    MyWebManager::GetInstance()->RequestLinks();
    MyPanelManager::GetInstance()->GetMyPanelRequest();
    ConfUtil::GetInstance()->GetVideoName();
    ConfUtil::GetInstance()->GetRoomUsers("");
    InterfaceLabelsManager::GetInstance()->GetInterfacelabels();
    UnReadEmailManager::GetInstance()->SendUnReadEmailRequest();
    WeatherManager::GetInstance()->SendGetWeather();
    UserRightsManager::GetInstance()->SendUserRightsRequest();
    MySecretaryManager::GetInstance()->SendGetSecretary();
    DeskphoneManager::GetInstance()->SendGetService();
}

// The menu's refresh (2) has asked for the departments again: the tree
// empties now and fills from their reply.
void OrgPanel::OnOrgRefresh(wxCommandEvent& event) {
    event.Skip();
    if (event.GetInt() == 2 && m_tree) m_tree->ClearTree();
}

// Unlike after a sign-in, completion is announced here whether or not the stored tree loaded. The
// count timer is not started, and the label shows 0.
void OrgPanel::OnLoginOffline(wxCommandEvent& event) {
    event.Skip();
    if (!m_tree) return;
    m_tree->TryLoadTree();
    wxCommandEvent done(cltEVT_LOAD_COMPLETE, 0);
    DaxJabberJob::GetInstance()->SendEvent(done, 0);
    if (m_onlineLabel) m_onlineLabel->SetLabel(_("Online user total num : 0"));
}

void OrgPanel::OnConnectionLost(JabberEvent& event) {
    event.Skip();
    // Cleared so that a later presence event does not resume the count; after a lost connection
    // OnLoginSuccess starts the timer.
    m_countPaused = false;
    if (m_onlineTimer.IsRunning()) m_onlineTimer.Stop();
    if (m_onlineLabel) m_onlineLabel->SetLabel(_("Online user total num : 0"));
}

void OrgPanel::OnMyPresence(JabberEvent& event) {
    event.Skip();
    // The count follows the own presence: none is known while it is
    // offline; back from offline in the same session it is asked for again
    // (a sign-in starts the count itself).
    const bool signedIn = DaxJabberJob::GetInstance()->IsConnected();
    if (event.GetInt() == PTYPE_OFFLINE) {
        if (m_onlineTimer.IsRunning()) m_onlineTimer.Stop();
        if (m_onlineLabel) m_onlineLabel->SetLabel(_("Online user total num : 0"));
        // Remembers a pause only while the session is still connected. Going offline and back
        // within one session thus sets the flag and then takes the branch below, while an offline
        // presence without a connection leaves the restart to the sign-in.
        m_countPaused = signedIn;
    } else if (m_countPaused && signedIn) {
        m_countPaused = false;
        m_onlineTimer.Start(kOnlineIntervalMs, wxTIMER_CONTINUOUS);
        // Asks at once, because the timer's first tick is 10 seconds away and the label would show
        // 0 until then.
        OnlineTimerTick();
    }
}

void OrgPanel::OnServersCome(JabberEvent& event) {
    event.Skip();
    OrgUtil* org = OrgUtil::GetInstance();
    // More than one item means that the branches were already added, so a repeated event does not
    // enter them twice.
    if (!m_serverBox || m_serverBox->GetCount() > 1 || org->GetBranchServerCount() <= 0) return;
    if (m_tree && !m_tree->GetServerName().empty()) return;
    const std::map<wxString, wxString> names = org->GetServerNameMap();
    for (const SERVER_INFOMATION& info : org->GetServerInfos()) {
        if (info.name.empty() || info.key.empty()) continue;
        auto it = names.find(info.key);
        if (it == names.end() || it->second.empty()) continue;
        // The item is added without client data; OnServerSelected makes the branch's tree when it
        // is first chosen.
        m_serverBox->Append(it->second);
        SetEmailServerENUM(info.key, it->second);
    }
    // Shown before the layout, since Relayout leaves room for the box only if it is visible.
    m_serverBox->Show();
    Relayout();
}

// Moves the selected branch to its backup server by replacing its tree. The signed-in server's
// item is left alone, and so is a branch whose tree already uses the backup.
void OrgPanel::OnServersModify(JabberEvent& event) {
    event.Skip();
    if (!m_serverBox) return;
    const wxString display = m_serverBox->GetValue();
    if (display == _("Localhost")) return;
    wxString backup;
    OrgUtil* org = OrgUtil::GetInstance();
    org->GetBranchBackupServer(display, backup);
    const int selected = m_serverBox->GetSelection();
    OrtTreeList* old = TreeOfItem(selected);
    if (backup.empty() || (old && backup == old->GetServerName())) return;
    // Copied now because the old tree is destroyed before the name is needed for the substitution
    // below.
    const wxString oldServer = old ? old->GetServerName() : wxString();

    // Stays hidden until it is loaded and takes the old tree's place.
    OrtTreeList* tree = NewTree(backup, false);
    if (selected != wxNOT_FOUND) {
        m_serverBox->SetClientData(selected, nullptr);
        // The item is removed and appended again, which moves it to the end. With Localhost, A and
        // B in the box and A selected, the order becomes Localhost, B, A and the selection goes
        // from 1 to 2.
        m_serverBox->Delete(selected);
    }
    if (old) old->Destroy();
    // Null until the new tree is ready, so that nothing called in between reaches the destroyed
    // one through GetOrgTree or Relayout.
    m_tree = nullptr;
    const int item = m_serverBox->Append(display, static_cast<void*>(tree));
    m_serverBox->SetSelection(item);
    org->SetOrgSelServer(tree->GetServerName());
    if (!tree->TryLoadTree()) tree->OnLoadCompleted();
    tree->Show();
    m_tree = tree;
    org->SubstituteServerName(oldServer, backup);
    SetEmailServerENUM(backup, display);
    Relayout();
}

void OrgPanel::OnServerChange(JabberEvent& event) { event.Skip(); }

void OrgPanel::OnServerSelected(wxCommandEvent& event) {
    if (!m_serverBox) return;
    const int item = event.GetSelection();
    const wxString text = m_serverBox->GetValue();
    // The box holds display names, while trees are known by server key. A text with no match, as
    // Localhost normally is, leaves the key empty, which equals the first tree's empty server
    // name, so that tree is used again.
    wxString key;
    for (const auto& entry : OrgUtil::GetInstance()->GetServerNameMap())
        if (entry.second.CmpNoCase(text) == 0) {
            key = entry.first;
            break;
        }
    OrtTreeList* tree = TreeOfItem(item);
    // Must come before the block below, which would otherwise make a tree for an item that does
    // not exist.
    if (item < 0 || item >= static_cast<int>(m_serverBox->GetCount())) return;
    if (!tree || tree->GetServerName().CmpNoCase(key) != 0) {
        tree = NewTree(key, true);
        m_serverBox->SetClientData(item, static_cast<void*>(tree));
    }
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    OrgUtil* org = OrgUtil::GetInstance();
    const wxString signedIn = job->GetServername();
    const wxString server = tree->GetServerName().empty() ? signedIn : tree->GetServerName();
    wxString updateTime = "0";
    updateTime = org->GetOrgUpdatetime(server);
    org->SetOrgSelServer(server);
    // Choosing the server already shown ends here, with its tree neither loaded again nor hidden
    // by the switch below.
    if (tree == m_tree) return;
    // Only another server's tree is tried from the store at this point; LoadCompletedServer then
    // runs for either kind.
    if (server != signedIn && !tree->TryLoadTree()) tree->OnLoadCompleted();
    tree->LoadCompletedServer(updateTime, "1");
    tree->Show();
    if (m_tree) m_tree->Hide();
    m_tree = tree;
    Relayout();
    if (text != _("Localhost")) org->GetServers("servercheck", text, tree->GetServerName());
}

void OrgPanel::OnOnlineTimer(wxTimerEvent&) { OnlineTimerTick(); }

// Asks for the count of the selected server, not always the signed-in one: with Localhost selected
// the tree has no server name and the signed-in name is used. The answer arrives later in
// OnOnlineUserCount.
void OrgPanel::OnlineTimerTick() {
    OrtTreeList* tree = m_serverBox ? TreeOfItem(m_serverBox->GetSelection()) : nullptr;
    const wxString server =
        tree && !tree->GetServerName().empty() ? tree->GetServerName() : DaxJabberJob::GetInstance()->GetServername();
    OrgUtil::GetInstance()->GetTotalOnlineUserNum(server);
}

void OrgPanel::OnOnlineUserCount(JabberEvent& event) {
    event.Skip();
    // An answer still under way when the own presence went offline is old.
    if (PresenceManager::GetInstance()->GetMySubPrence() == PTYPE_OFFLINE) return;
    if (m_onlineLabel) m_onlineLabel->SetLabel(wxString::Format(_("Online user total num : %s"), event.GetString()));
}

// With the box hidden and a height of 300, the tree covers 1 to 269 and the label starts at 278.
// With the box shown, the tree covers 22 to 269 and the label starts at 279. At a height of 40
// with the box shown, 40 - 53 is negative and the tree gets height 0.
void OrgPanel::Relayout() {
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y;
    // A panel smaller than its fixed parts gives the tree no height rather than a negative one.
    if (m_serverBox && m_serverBox->IsShown()) {
        m_serverBox->SetSize(0, 0, w, 20);
        if (m_tree) m_tree->SetSize(0, 22, w, std::max(0, h - 53));
        if (m_onlineLabel) m_onlineLabel->SetSize(15, h - 21, w, 20);
    } else {
        if (m_tree) m_tree->SetSize(0, 1, w, std::max(0, h - 32));
        if (m_onlineLabel) m_onlineLabel->SetSize(15, h - 22, w, 20);
    }
    Refresh(true);
}
