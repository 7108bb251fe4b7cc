// The organisation tree.
#include "OrtTreeList.h"

#include <algorithm>
#include <cwctype>
#include <system_error>
#include <thread>
#include <utility>

#include <malloc.h>

#include <wx/dcmemory.h>
#include <wx/imaglist.h>

#include "ChatHelpers.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEventTypes.h"
#include "OrgEventTypes.h"
#include "OrgSettings.h"
#include "OrgUtil.h"
#include "PanelEventTypes.h"
#include "PeopleTreeChats.h"
#include "Presence.h"
#include "PresenceImages.h"
#include "PresenceManager.h"
#include "ViewConfig.h"
#include "wxTreeListItem.h"

namespace {
/// From this many rows on, a tree that goes frees its rows off the GUI
/// thread (some 1.5 µs a row with its index entry).
constexpr unsigned kRowsFreedAside = 10000;
/// Blocks freed between two merges of the allocator's shared heap.
constexpr int kFreesPerMerge = 4096;

/// Frees off the GUI thread. Small blocks freed by another thread wait in
/// the main heap until it merges them: left to the GUI thread's next large
/// allocation, the merge of a whole organisation's takes some 50 ms. Merged
/// here every few thousand frees, the heap's lock is held well under a
/// millisecond at a time.
class Disposal {
public:
    void Count(int frees) {
        m_frees += frees;
        if (m_frees < kFreesPerMerge) return;
        m_frees = 0;
#ifdef __GLIBC__
        // glibc merges the main heap's freed small blocks before it applies
        // any option; an arena bound of 0 applies none. (malloc_trim would
        // also walk the whole heap, holding its lock for milliseconds.)
        mallopt(M_ARENA_MAX, 0);
#endif
    }
    /// Frees the rows below `root` and it, leaves first, without recursion.
    void FreeRows(std::unique_ptr<dax::wxTreeListItem> root) {
        std::vector<std::unique_ptr<dax::wxTreeListItem>> pending;
        if (root) pending.push_back(std::move(root));
        while (!pending.empty()) {
            std::unique_ptr<dax::wxTreeListItem> row = std::move(pending.back());
            pending.pop_back();
            if (row->HasChildren()) {
                for (auto& child : row->MutableChildren()) pending.push_back(std::move(child));
            }
            row.reset();
            Count(4);  // the row, its text, data and the data's text
        }
        Count(kFreesPerMerge);
    }
    template <class Map>
    void FreeEntries(Map& map) {
        while (!map.empty()) {
            map.erase(map.begin());
            Count(2);  // the entry and its key
        }
        Count(kFreesPerMerge);
    }

private:
    int m_frees = 0;
};

/// Expand marks, in the tree's button order: collapsed, collapsed on a
/// selected row, expanded, expanded on a selected row. The tree leaves the
/// first two columns of a mark unpainted, so the arrow sits right of them.
wxImageList* MakeExpandMarks() {
    constexpr int kSize = 11;
    auto* list = new wxImageList(kSize, kSize, true, 4);
    for (bool expanded : {false, true}) {
        for (bool selected : {false, true}) {
            const wxColour ink = selected ? *wxWHITE : wxColour(100, 100, 100);
            wxBitmap bitmap(kSize, kSize);
            {
                wxMemoryDC dc(bitmap);
                dc.SetBackground(*wxBLACK_BRUSH);
                dc.Clear();
                dc.SetBrush(wxBrush(ink));
                dc.SetPen(wxPen(ink));
                const wxPoint right[] = {{4, 1}, {9, 5}, {4, 9}};
                const wxPoint down[] = {{2, 3}, {10, 3}, {6, 8}};
                dc.DrawPolygon(3, expanded ? down : right);
            }
            list->Add(bitmap, *wxBLACK);
        }
    }
    return list;
}

/// `text` in lower case: itself when it already is (JIDs of records are), else a lowered copy in `scratch`.
const wxString& InLowerCase(const wxString& text, wxString& scratch) {
    const wchar_t* chars = text.wc_str();
    for (size_t i = 0, n = text.length(); i < n; ++i) {
        const wchar_t c = chars[i];
        const bool lower = c < 0x80 ? !(c >= L'A' && c <= L'Z') : static_cast<wchar_t>(std::towlower(c)) == c;
        if (!lower) return scratch = text.Lower();
    }
    return text;
}
}  // namespace

OrtTreeList::OrtTreeList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxValidator& validator, const wxString& name)
    : dax::wxTreeListCtrl(parent, id, pos, size, style, validator, name),
      m_sliceTimer(this),
      m_fetchTimer(this),
      m_retries(std::chrono::milliseconds(GetDepartRetryMs())),
      m_retryTimer(this) {
    LayoutColumn();
    m_root = AddRoot("");
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_ORG_COME, "OrtTreeList",
                                                  "jabEVT_JABBER_ORG_COME");
    Bind(jabEVT_JABBER_ORG_COME, &OrtTreeList::OnOrgCome, this);
    Bind(wxEVT_TIMER, &OrtTreeList::OnSliceTimer, this, m_sliceTimer.GetId());
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FetchNext(); }, m_fetchTimer.GetId());
    Bind(wxEVT_TIMER, &OrtTreeList::OnRetryTimer, this, m_retryTimer.GetId());
    AssignImageList(MakePresenceImages());
    // Departments with members show whether they are open.
    AssignButtonsImageList(MakeExpandMarks());
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_PRESENCE, "OrtTreeList",
                                                  "jabEVT_JABBER_PRESENCE");
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_CONNECTION_LOST, "OrtTreeList",
                                                  "jabEVT_JABBER_CONNECTION_LOST");
    Bind(jabEVT_JABBER_PRESENCE, &OrtTreeList::OnPresence, this);
    Bind(jabEVT_JABBER_CONNECTION_LOST, &OrtTreeList::OnConnectionLost, this);
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_MYPRESENCE, "OrtTreeList",
                                                  "jabEVT_JABBER_MYPRESENCE");
    Bind(jabEVT_JABBER_MYPRESENCE, &OrtTreeList::OnMyPresence, this);
    Bind(wxEVT_TREE_ITEM_EXPANDED, &OrtTreeList::OnExpanded, this);
    m_showType = GetShowType();
    m_onlineOnly = GetShowOnLine();
    m_myDepartOnly = GetShowMyDepart();
    DaxJabberEventCenter::GetInstance()->Register(this, cltEVT_VIEW_OPTIONS_CHANGED, "OrtTreeList",
                                                  "cltEVT_VIEW_OPTIONS_CHANGED");
    Bind(cltEVT_VIEW_OPTIONS_CHANGED, &OrtTreeList::OnViewOptions, this);
    OpenChatsFromTree(this, [this](const wxTreeItemId& row) {
        const auto* data = m_opensChats && row.IsOk() ? dynamic_cast<const ItemData*>(GetItemData(row)) : nullptr;
        return data && data->isUser ? GetJidWithoutResource(data->Id()) : wxString();
    });
}

OrtTreeList::~OrtTreeList() {
    m_sliceTimer.Stop();
    m_fetchTimer.Stop();
    m_retryTimer.Stop();
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    if (m_showsOrganisation && GetCount() >= kRowsFreedAside) FreeRowsAside();
}

void OrtTreeList::FreeRowsAside() {
    // The organisation's rows hold texts and ItemData only (no font, colour
    // or window), which nothing refers to once the tree goes: a short-lived
    // thread may free them. Without a thread they are freed here.
    auto doomed = std::make_unique<std::pair<std::unique_ptr<dax::wxTreeListItem>, decltype(m_people)>>(
        ReleaseRows(), std::move(m_people));
    m_people.clear();
    try {
        std::thread([gone = std::move(doomed)] {
            Disposal disposal;
            disposal.FreeEntries(gone->second);
            disposal.FreeRows(std::move(gone->first));
        }).detach();
    } catch (const std::system_error&) {
    }
}

void OrtTreeList::LayoutColumn() {
    if (GetColumnCount() == 0) AddColumn("", 400);
}

wxString OrtTreeList::StoreServer() const { return OrgUtil::StoreKey(m_serverName); }

wxTreeItemId OrtTreeList::FindDepart(const wxString& id) const {
    auto it = m_departItems.find(id);
    return it == m_departItems.end() ? wxTreeItemId() : it->second;
}

wxTreeItemId OrtTreeList::FindUser(const wxString& jid) const {
    wxString scratch;
    auto it = m_people.find(InLowerCase(jid, scratch).utf8_string());
    return it == m_people.end() ? wxTreeItemId() : it->second.orgRow;
}

bool OrtTreeList::PositionUser(const wxString& text) {
    const wxString wanted = GetJidWithoutResource(wxString(text).Strip(wxString::both)).Lower();
    if (wanted.empty()) return false;
    wxTreeItemId row = FindUser(wanted);
    if (!row.IsOk() && !wanted.Contains("@")) row = FindUser(wanted + "@" + StoreServer());
    if (!row.IsOk()) {
        // Of several people of that name, the first by JID.
        const std::string* first = nullptr;
        for (const auto& [jid, person] : m_people) {
            if (!person.orgRow.IsOk() || (first && jid >= *first)) continue;
            const auto* data = dynamic_cast<ItemData*>(GetItemData(person.orgRow));
            if (data && data->Name().Lower() == wanted) {
                row = person.orgRow;
                first = &jid;
            }
        }
    }
    if (!row.IsOk()) return false;
    UnselectAll();
    EnsureVisible(row);
    SelectItem(row);
    return true;
}

PTYPE OrtTreeList::GetPresence(const wxString& jid) const {
    wxString scratch;
    return PresenceOf(InLowerCase(jid, scratch));
}

PTYPE OrtTreeList::PresenceOf(const wxString& key) const { return m_presence.Shown(key); }

wxTreeItemId OrtTreeList::AppendPerson(const wxTreeItemId& parent, const wxString& name, const wxString& jid) {
    wxString scratch;
    const wxString& key = InLowerCase(jid, scratch);
    return AppendPersonRow(m_people[key.utf8_string()], key, parent, name, jid);
}

wxTreeItemId OrtTreeList::AppendPersonRow(PersonRows& person, const wxString& key, const wxTreeItemId& parent,
                                          const wxString& name, const wxString& jid) {
    const wxTreeItemId item =
        AppendItem(parent, PersonLabel(name, jid, m_showType), PresenceOf(key), -1,
                   new ItemData(true, jid, m_showsOrganisation ? name : wxString()));  // only the organisation looks names up
    if (!item.IsOk()) return item;
    if (!person.first.IsOk())
        person.first = item;
    else
        person.more.push_back(item);
    return item;
}

void OrtTreeList::ShowPresence(const wxString& jid, const wxString& resource, PTYPE type, int priority) {
    // A bare unavailable (or the session ending) takes every resource along.
    m_presence.Note(jid, resource, type, priority);
    if (IsFilteringOnline()) {
        if (GetPresence(jid) == PTYPE_OFFLINE) {
            RemovePerson(jid);
            return;
        }
        if (!m_people.count(jid.utf8_string())) AddPresentUser(jid);
    }
    auto person = m_people.find(jid.utf8_string());
    if (person == m_people.end()) return;
    const PTYPE shown = GetPresence(jid);
    person->second.ForEach([&](const wxTreeItemId& row) {
        if (GetItemImage(row) != shown) SetItemImage(row, shown);
    });
}

void OrtTreeList::OnPresence(JabberSimpleEvent& event) {
    event.Skip();
    const Presence* presence = Presence::FromBean(event.GetBean());
    HeardPresence heard;
    if (presence && ReadPresence(*presence, heard)) ShowPresence(heard.jid, heard.resource, heard.type, heard.priority);
}

void OrtTreeList::WatchPresence(const wxTreeItemId& depart) {
    // Colleagues' presence comes from the signed-in server, for the departments the user sees.
    if (!m_showsOrganisation || !m_serverName.empty() || !depart.IsOk()) return;
    const auto* data = static_cast<const ItemData*>(GetItemData(depart));
    if (data && !data->isUser) PresenceManager::GetInstance()->WatchDepartment(data->Id());
}

void OrtTreeList::OnExpanded(wxTreeEvent& event) {
    event.Skip();
    WatchPresence(event.GetItem());
}

void OrtTreeList::OnConnectionLost(JabberEvent& event) {
    event.Skip();
    ForgetPresences();
}

void OrtTreeList::OnMyPresence(JabberEvent& event) {
    event.Skip();
    if (event.GetInt() == PTYPE_OFFLINE) ForgetPresences();
}

void OrtTreeList::ForgetPresences() {
    // Nobody's presence is known: only the rows shown as present change.
    for (const wxString& jid : m_presence.Present()) ShowPresence(jid, wxString(), PTYPE_OFFLINE);
}

void OrtTreeList::ClearTree() {
    m_sliceTimer.Stop();
    m_fetchTimer.Stop();
    m_retryTimer.Stop();
    DeleteChildren(m_root);
    m_departItems.clear();
    m_people.clear();
    m_orgUsers = 0;
    m_departsWithUsers.clear();
    m_toFetch.clear();
    m_fetching.clear();
    m_myDepartAwaited.clear();
    m_inFlight = 0;
    m_cursor = 0;
    // A new session (or the user's refresh) asks for every department afresh,
    // the incomplete ones too.
    m_retries = DepartRetries(std::chrono::milliseconds(GetDepartRetryMs()));
    m_incomplete.clear();
    if (m_showsOrganisation) m_incomplete = OrgUtil::GetInstance()->GetIncompleteDeparts(m_serverName);
    m_storedIncomplete = m_incomplete;
}

bool OrtTreeList::IsFilteringOnline() const { return m_onlineOnly && m_showsOrganisation && m_serverName.empty(); }

bool OrtTreeList::IsFilteringMyDepart() const {
    return m_myDepartOnly && m_showsOrganisation && m_serverName.empty() && !m_myDepart.empty();
}

void OrtTreeList::FindMyBranch(const std::vector<OrgDepartRecord>& departs) {
    DaxPeopleStore* store = OrgUtil::PeopleStore();
    m_myAncestors.clear();
    m_myDepart = store ? store->GetUserSimpleInfo(DaxJabberJob::GetInstance()->GetMyOfflineJid()).depart : wxString();
    if (m_myDepart.empty()) return;
    std::unordered_map<wxString, wxString> parents;
    for (const OrgDepartRecord& d : departs) parents[d.id] = d.parent;
    // Walks up; a loop in the parent links ends the walk.
    wxString at = m_myDepart;
    for (size_t steps = 0; steps <= departs.size(); ++steps) {
        const auto up = parents.find(at);
        if (up == parents.end() || up->second.empty() || up->second == "0") break;
        at = up->second;
        if (!m_myAncestors.insert(at).second) break;
    }
}

bool OrtTreeList::IsShownDepart(const OrgDepartRecord& depart) const {
    if (!IsFilteringMyDepart()) return true;
    if (depart.id == m_myDepart || m_myAncestors.count(depart.id)) return true;
    // Below the own department: its parent is shown and is not above the own department.
    return !depart.parent.empty() && depart.parent != "0" && FindDepart(depart.parent).IsOk() &&
           !m_myAncestors.count(depart.parent);
}

void OrtTreeList::RemovePerson(const wxString& jid) {
    auto person = m_people.find(jid.utf8_string());
    if (person == m_people.end()) return;
    const PersonRows rows = person->second;
    if (rows.orgRow.IsOk()) --m_orgUsers;
    m_people.erase(person);
    rows.ForEach([&](const wxTreeItemId& row) { Delete(row); });
}

std::vector<wxTreeItemId> OrtTreeList::RowsOfPerson(const wxString& key) const {
    std::vector<wxTreeItemId> rows;
    auto person = m_people.find(key.utf8_string());
    if (person != m_people.end()) person->second.ForEach([&](const wxTreeItemId& row) { rows.push_back(row); });
    return rows;
}

void OrtTreeList::AddPresentUser(const wxString& jid) {
    DaxPeopleStore* store = OrgUtil::PeopleStore();
    if (!store) return;
    const USER_SIMPLE_INFO info = store->GetUserSimpleInfo(jid);
    if (info.depart.empty()) return;
    OrgUserRecord user;
    user.jid = jid;
    user.name = info.name;
    user.depart = info.depart;
    AddUsers({user});
}

void OrtTreeList::OnViewOptions(wxCommandEvent& event) {
    event.Skip();
    const int type = GetShowType();
    const bool onlineOnly = GetShowOnLine();
    const bool myDepartOnly = GetShowMyDepart();
    const bool refilter = onlineOnly != m_onlineOnly || myDepartOnly != m_myDepartOnly;
    const bool relabel = type != m_showType;
    m_showType = type;
    m_onlineOnly = onlineOnly;
    m_myDepartOnly = myDepartOnly;
    if (refilter && m_showsOrganisation && m_serverName.empty()) {
        RebuildForView();
        return;
    }
    if (!relabel) return;
    Freeze();
    for (const auto& person : m_people)
        person.second.ForEach([&](const wxTreeItemId& row) {
            if (const auto* data = static_cast<const ItemData*>(GetItemData(row)))
                SetItemText(row, PersonLabel(data->Name(), data->Id(), m_showType));
        });
    Thaw();
}

void OrtTreeList::RebuildForView() {
    DaxPeopleStore* store = OrgUtil::PeopleStore();
    const std::vector<OrgDepartRecord> departs = store ? store->LoadDeparts(StoreServer()) : std::vector<OrgDepartRecord>();
    if (departs.empty()) return;  // nothing stored yet: the filters apply to what arrives
    // Departments whose users are known need no new fetch; failed ones keep their retries.
    const std::set<wxString> known = m_departsWithUsers;
    const DepartRetries retries = m_retries;
    const std::set<wxString> incomplete = m_incomplete, storedIncomplete = m_storedIncomplete;
    Freeze();
    ClearTree();
    m_departsWithUsers = known;
    m_retries = retries;
    m_incomplete = incomplete;
    m_storedIncomplete = storedIncomplete;
    ScheduleRetry();
    FindMyBranch(departs);
    MergeDeparts(departs);
    if (IsFilteringOnline()) {
        // The users present are few: each is looked up, not the whole stored copy read.
        for (const wxString& jid : m_presence.Present()) AddPresentUser(jid);
        for (const auto& d : m_departItems)
            if (!m_departsWithUsers.count(d.first)) m_toFetch.push_back(d.first);
        if (!m_toFetch.empty()) m_fetchTimer.StartOnce(1);
    } else {
        m_sliceTimer.Start(1, wxTIMER_ONE_SHOT);
    }
    Thaw();
    if (IsFilteringMyDepart()) LoadMyDepart(false);
}

bool OrtTreeList::TryLoadTree() {
    ClearTree();
    m_awaitFirstLoad = false;
    DaxPeopleStore* store = OrgUtil::PeopleStore();
    const std::vector<OrgDepartRecord> departs = store ? store->LoadDeparts(StoreServer()) : std::vector<OrgDepartRecord>();
    if (departs.empty()) {
        // The signed-in server's tree reports itself usable when its departments arrive.
        m_awaitFirstLoad = m_serverName.empty();
        return false;
    }
    FindMyBranch(departs);
    MergeDeparts(departs);
    m_sliceTimer.Start(1, wxTIMER_ONE_SHOT);  // the users follow in slices
    return true;
}

void OrtTreeList::OnSliceTimer(wxTimerEvent&) {
    DaxPeopleStore* store = OrgUtil::PeopleStore();
    if (!store) return;
    const std::vector<OrgUserRecord> users = store->LoadUsers(StoreServer(), &m_cursor, kUsersPerSlice, m_serverName.empty());
    AddUsers(users);
    for (const OrgUserRecord& u : users) m_departsWithUsers.insert(u.depart);
    if (static_cast<int>(users.size()) == kUsersPerSlice) {
        m_sliceTimer.Start(1, wxTIMER_ONE_SHOT);
    } else {
        for (const wxString& d : m_storedIncomplete) m_departsWithUsers.erase(d);
        for (const auto& d : m_departItems)
            if (!m_departsWithUsers.count(d.first)) m_toFetch.push_back(d.first);
        ShowMyDepart();
        FetchNext();
    }
}

void OrtTreeList::MergeDeparts(const std::vector<OrgDepartRecord>& departs) {
    std::vector<const OrgDepartRecord*> waiting;
    for (const OrgDepartRecord& d : departs) waiting.push_back(&d);
    // A department may come before its parent: place what can be placed until nothing moves.
    bool moved = true;
    while (!waiting.empty() && moved) {
        moved = false;
        std::vector<const OrgDepartRecord*> later;
        for (const OrgDepartRecord* d : waiting) {
            if (!IsShownDepart(*d)) {
                if (!d->parent.empty() && d->parent != "0" && !FindDepart(d->parent).IsOk()) later.push_back(d);
                continue;
            }
            wxTreeItemId parent = m_root;
            if (!d->parent.empty() && d->parent != "0") {
                parent = FindDepart(d->parent);
                if (!parent.IsOk()) {
                    later.push_back(d);
                    continue;
                }
            }
            auto it = m_departItems.find(d->id);
            if (it != m_departItems.end()) {
                if (auto* data = static_cast<ItemData*>(GetItemData(it->second))) data->SetName(d->name);
                const wxString label = DepartLabel(d->id, d->name);
                if (GetItemText(it->second) != label) SetItemText(it->second, label);
            } else {
                const wxTreeItemId item =
                    AppendItem(parent, DepartLabel(d->id, d->name), -1, -1, new ItemData(false, d->id, d->name));
                SetItemBold(item, true);
                m_departItems[d->id] = item;
                if (parent == m_root) WatchPresence(item);  // the top levels are always in view
            }
            moved = true;
        }
        waiting.swap(later);
    }
    for (const OrgDepartRecord* d : waiting) {  // parent never came: show it at the top
        if (IsFilteringMyDepart()) continue;  // outside the own branch
        const wxTreeItemId item =
            AppendItem(m_root, DepartLabel(d->id, d->name), -1, -1, new ItemData(false, d->id, d->name));
        m_departItems[d->id] = item;
    }
}

void OrtTreeList::AddUsers(const std::vector<OrgUserRecord>& users) {
    const bool onlineOnly = IsFilteringOnline();
    // A reply's users are of one department: its row is looked up once.
    const wxString* departOfParent = nullptr;
    wxTreeItemId parent;
    wxString scratch;
    for (const OrgUserRecord& u : users) {
        const wxString& key = InLowerCase(u.jid, scratch);
        const auto [at, added] = m_people.try_emplace(key.utf8_string());
        PersonRows& person = at->second;
        if (person.orgRow.IsOk()) {
            // Known already (a second reply naming them): the row stays, its name follows.
            if (auto* data = static_cast<ItemData*>(GetItemData(person.orgRow))) data->SetName(u.name);
            const wxString label = PersonLabel(u.name, u.jid, m_showType);
            if (GetItemText(person.orgRow) != label) SetItemText(person.orgRow, label);
            continue;
        }
        if (!departOfParent || *departOfParent != u.depart) {
            parent = FindDepart(u.depart);
            departOfParent = &u.depart;
        }
        // Not shown while offline (online only), nor before its department is
        // known (it is kept in the store and shown from there).
        if ((onlineOnly && PresenceOf(key) == PTYPE_OFFLINE) || !parent.IsOk()) {
            if (added) m_people.erase(at);
            continue;
        }
        person.orgRow = AppendPersonRow(person, key, parent, u.name, u.jid);
        if (person.orgRow.IsOk()) ++m_orgUsers;
    }
}

void OrtTreeList::FetchNext() {
    // Until the own department has been answered, few others go: the server
    // reads the requests that arrive together and writes the answers once it
    // has handled them all, so the own department's answer, though first,
    // would wait for every request sent with it. Once it is in, the rest may
    // follow at once.
    auto window = [this] {
        const bool awaitingMyDepart = m_wantMyDepart && !m_myDepartAwaited.empty() &&
                                      !m_departsWithUsers.count(m_myDepartAwaited);
        return awaitingMyDepart ? kFetchesInFlight : kFetchesInFlightFilling;
    };
    while (m_inFlight < window() && !m_toFetch.empty()) {
        const wxString depart = m_toFetch.front();
        m_toFetch.pop_front();
        if (m_departsWithUsers.count(depart) || m_fetching.count(depart) || m_retries.IsHeldBack(depart)) continue;
        m_fetching.insert(depart);
        ++m_inFlight;
        OrgUtil::GetInstance()->GetDepart(depart, "0", m_serverName, wxString());
    }
}

void OrtTreeList::OnOrgCome(JabberEvent& event) {
    event.Skip();
    const auto* chunk = static_cast<const OrgChunk*>(event.GetData());
    if (!m_showsOrganisation || !chunk || chunk->server.CmpNoCase(m_serverName) != 0) return;
    if (chunk->depart != "0" && !chunk->more) FetchEnded(*chunk);
    if (chunk->depart == "0" && m_myDepart.empty() && m_myDepartOnly) FindMyBranch(chunk->departs);
    MergeDeparts(chunk->departs);
    AddUsers(chunk->users);
    if (chunk->depart == "0" && !m_sliceTimer.IsRunning()) {
        // Users of departments the stored copy lacks: the own department first.
        const USER_SIMPLE_INFO me = OrgUtil::PeopleStore()
                                        ? OrgUtil::PeopleStore()->GetUserSimpleInfo(
                                              DaxJabberJob::GetInstance()->GetMyOfflineJid())
                                        : USER_SIMPLE_INFO();
        if (!me.depart.empty() && m_serverName.empty()) m_toFetch.push_back(me.depart);
        for (const auto& d : m_departItems) m_toFetch.push_back(d.first);
    }
    if (m_awaitFirstLoad && chunk->depart == "0") {
        m_awaitFirstLoad = false;
        wxCommandEvent done(cltEVT_LOAD_COMPLETE, 0);
        DaxJabberJob::GetInstance()->SendEvent(done, 0);
        m_wantMyDepart = true;  // as a stored tree does once loaded
    }
    ShowMyDepart();
    if (!m_toFetch.empty() && !m_fetchTimer.IsRunning()) m_fetchTimer.StartOnce(1);
}

void OrtTreeList::FetchEnded(const OrgChunk& chunk) {
    // Only the end of a fetch of ours counts (not one asked for before a refresh).
    m_storedIncomplete.erase(chunk.depart);
    if (!m_fetching.erase(chunk.depart)) {
        if (!chunk.failed) m_departsWithUsers.insert(chunk.depart);
        return;
    }
    --m_inFlight;
    if (!chunk.failed || chunk.cut) {
        // Cut at the bound: asking again would bring the same.
        m_departsWithUsers.insert(chunk.depart);
        m_retries.Succeeded(chunk.depart);
        MarkIncomplete(chunk.depart, chunk.cut);
        return;
    }
    MarkIncomplete(chunk.depart, true);
    m_retries.Failed(chunk.depart, DepartRetries::Clock::now());
    ScheduleRetry();
}

void OrtTreeList::MarkIncomplete(const wxString& depart, bool incomplete) {
    const bool changed = incomplete ? m_incomplete.insert(depart).second : m_incomplete.erase(depart) != 0;
    if (!changed) return;
    OrgUtil::GetInstance()->SetIncompleteDeparts(m_serverName, m_incomplete);
    const wxTreeItemId row = FindDepart(depart);
    if (!row.IsOk()) return;
    if (const auto* data = static_cast<const ItemData*>(GetItemData(row))) SetItemText(row, DepartLabel(depart, data->Name()));
}

wxString OrtTreeList::DepartLabel(const wxString& id, const wxString& name) const {
    return m_incomplete.count(id) ? wxString::Format(_("%s (incomplete)"), name) : name;
}

void OrtTreeList::ScheduleRetry() {
    const auto wait = m_retries.UntilNext(DepartRetries::Clock::now());
    if (!wait) {
        m_retryTimer.Stop();
        return;
    }
    m_retryTimer.StartOnce(static_cast<int>(std::max<std::chrono::milliseconds::rep>(1, wait->count())));
}

void OrtTreeList::OnRetryTimer(wxTimerEvent&) {
    // Signed out meanwhile: the next sign-in asks for everything afresh.
    if (!DaxJabberJob::GetInstance()->IsConnected()) return;
    for (const wxString& depart : m_retries.TakeDue(DepartRetries::Clock::now())) m_toFetch.push_front(depart);
    ScheduleRetry();
    FetchNext();
}

void OrtTreeList::LoadMyDepart(bool select) {
    m_wantMyDepart = true;
    m_selectMyDepart = select;
    ShowMyDepart();
}

void OrtTreeList::ShowMyDepart() {
    if (!m_wantMyDepart || !m_serverName.empty()) return;
    DaxPeopleStore* store = OrgUtil::PeopleStore();
    if (!store) return;
    const wxString myJid = DaxJabberJob::GetInstance()->GetMyOfflineJid();
    const USER_SIMPLE_INFO me = store->GetUserSimpleInfo(myJid);
    const wxTreeItemId depart = FindDepart(me.depart);
    if (!depart.IsOk()) return;
    for (wxTreeItemId up = GetItemParent(depart); up.IsOk() && up != m_root; up = GetItemParent(up)) Expand(up);
    Expand(depart);
    const wxTreeItemId mine = FindUser(myJid);
    // A stored row saved again (the own record's answer at sign-in) moves to
    // the end of the store: it comes with a later slice, not with its department.
    if (!mine.IsOk() && m_sliceTimer.IsRunning()) return;
    if (!mine.IsOk() && !m_departsWithUsers.count(me.depart) && !m_retries.IsHeldBack(me.depart)) {
        // Users still to come: fetch the own department before the others.
        // One that failed waits for its retry like any other, its row shown meanwhile.
        m_myDepartAwaited = me.depart;
        if (!m_fetching.count(me.depart)) m_toFetch.push_front(me.depart);
        return;
    }
    const wxTreeItemId target = mine.IsOk() ? mine : depart;
    EnsureVisible(target);
    if (m_selectMyDepart) SelectItem(target);
    m_wantMyDepart = false;
}

void OrtTreeList::LoadCompletedServer(const wxString& updateTime, const wxString& flag) {
    OrgUtil::GetInstance()->GetDepart("0", updateTime, m_serverName, flag);
}

void OrtTreeList::OnLoadCompleted() { OrgUtil::GetInstance()->GetDepart("0", "0", m_serverName, wxString()); }
