// The contact rows of a tree that lists the roster.
#include "RosterTreeRows.h"

#include <chrono>

#include "DaxJabberJob.h"
#include "RosterContacts.h"

RosterSlices::RosterSlices(std::function<void(const RosterContact&)> add, std::function<void()> done)
    : m_add(std::move(add)), m_done(std::move(done)), m_timer(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ListSlice(); }, m_timer.GetId());
}

RosterSlices::~RosterSlices() { m_timer.Stop(); }

void RosterSlices::Start() {
    m_cursor.clear();
    m_listing = true;
    m_timer.StartOnce(1);
}

void RosterSlices::Stop() {
    m_timer.Stop();
    m_listing = false;
}

void RosterSlices::ListSlice() {
    if (!m_listing) return;
    const auto& contacts = RosterContacts::GetInstance()->Contacts();
    // From the contact after the last listed: pushes between slices may have added or removed some.
    auto at = m_cursor.empty() ? contacts.begin() : contacts.upper_bound(m_cursor);
    // A slice ends at its count or its time, whichever comes first: on a busy machine a count alone may take long.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSliceMs);
    for (size_t n = 0; at != contacts.end() && n < kContactsPerSlice && (n == 0 || std::chrono::steady_clock::now() < deadline);
         ++at, ++n) {
        m_cursor = at->jid;
        m_add(*at);
    }
    if (at != contacts.end()) {
        m_timer.StartOnce(1);
        return;
    }
    m_listing = false;
    // A large roster leaves the parse trees of its reply and the listing's
    // scratch freed but resident: their pages go back to the system, off
    // this thread (up to a few hundred milliseconds for 100,000 contacts).
    if (contacts.size() >= kReleaseMemoryFrom) DaxJabberJob::GetInstance()->ReleaseFreedMemory();
    m_done();
}

void FollowRosterChanges(dax::wxTreeListCtrl& tree, const RosterChanges& changes, const RosterSlices& slices,
                         const std::function<std::vector<wxTreeItemId>(const wxString& jid)>& rowsOf,
                         const std::function<void(const wxString& jid)>& remove,
                         const std::function<void(const RosterContact& contact)>& add) {
    RosterContacts* roster = RosterContacts::GetInstance();
    for (const wxString& jid : changes.contacts) {
        if (!slices.Reached(jid)) continue;  // a later slice lists it as it is then
        remove(jid);
        if (const RosterContact* contact = roster->Find(jid)) add(*contact);
    }
    for (const wxString& jid : changes.presences) {
        const std::vector<wxTreeItemId> rows = rowsOf(jid);
        if (rows.empty()) continue;
        const int shown = roster->GetPresence(jid);
        for (const wxTreeItemId& row : rows)
            if (tree.GetItemImage(row) != shown) tree.SetItemImage(row, shown);
    }
}

std::vector<wxTreeItemId> ContactRows::Find(const wxString& jid) const {
    auto found = m_rows.find(jid.utf8_string());
    if (found == m_rows.end()) return {};
    std::vector<wxTreeItemId> rows{found->second.first};
    rows.insert(rows.end(), found->second.more.begin(), found->second.more.end());
    return rows;
}

void ContactRows::Add(const wxString& jid, const wxTreeItemId& row) {
    if (!row.IsOk()) return;
    Rows& rows = m_rows[jid.utf8_string()];
    if (!rows.first.IsOk())
        rows.first = row;
    else
        rows.more.push_back(row);
}

std::vector<wxTreeItemId> ContactRows::Take(const wxString& jid) {
    std::vector<wxTreeItemId> rows = Find(jid);
    m_rows.erase(jid.utf8_string());
    return rows;
}
