/*
 * Manages the contact groups and adds users to them through roster requests to the server. A
 * group's membership comes from two places: a lookup function supplied with the group, and a local
 * set of users added here. The local set covers the time between sending a request and the roster
 * showing the result, and a reported change then clears the entry.
 */
#include "QGroupManager.h"

#include <memory>

#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxJabberJob.h"
#include "wxXml2.h"

namespace {
std::unique_ptr<QGroupManager>& Instance() {
    static std::unique_ptr<QGroupManager> instance;
    return instance;
}

/// The roster group of the own contacts.
const char* const kContactGroupName = "My Contacts";
}  // namespace

// Membership is compared by this key, so resource and letter case do not matter.
wxString QGroup::KeyOf(const wxString& jid) { return GetJidWithoutResource(jid).Lower(); }

bool QGroup::HasUser(const wxString& jid) const {
    const wxString key = KeyOf(jid);
    return m_users.count(key) != 0 || (m_members && m_members(key));
}

// With a lookup function the local entry goes even when the user was added: the lookup now
// answers, and a leftover entry would still report the user after a later removal.
void QGroup::OwnerChanged(const wxString& jid, bool member) {
    if (m_members)
        m_users.erase(KeyOf(jid));
    else if (member)
        AddUser(jid);
    else
        m_users.erase(KeyOf(jid));
}

wxString GetMyContactGroupId() { return "mycontact"; }

// With create 0 this only looks, and gives null when no manager exists.
QGroupManager* QGroupManager::GetInstance(int create) {
    if (!Instance() && create) Instance().reset(new QGroupManager);
    return Instance().get();
}

// Pointers obtained from GetInstance or GetGroup are invalid after this.
void QGroupManager::Release() {
    Instance().reset();
}

void QGroupManager::GetUserGroups(const wxString&, const wxString&) {
    // Seam: the group pages refill from the roster; the request is counted.
    ++m_requests;
}

QGroup* QGroupManager::GetGroup(const wxString& id) {
    auto found = m_groups.find(id);
    return found == m_groups.end() ? nullptr : &found->second;
}

// Replaces an existing group of that id whole, including its locally added users. The contact
// group gets its display name, any other group its id, and that name is what AddGroupUsers sends.
void QGroupManager::SetGroupMembers(const wxString& id, QGroup::Members members) {
    m_groups[id] = QGroup(id, id == GetMyContactGroupId() ? wxString(kContactGroupName) : id, std::move(members));
}

void QGroupManager::SetGroupUser(const wxString& id, const wxString& jid, bool member) {
    if (QGroup* group = GetGroup(id)) group->OwnerChanged(jid, member);
}

bool QGroupManager::AddGroupUsers(const wxString& groupId, const std::vector<DaxGroupUser>& users,
                                  const wxArrayString& departs, const wxArrayString& groups) {
    QGroup* group = GetGroup(groupId);
    if (!group) return false;
    if (!departs.empty() || !groups.empty())
        chatkernel::LogWarning(wxString::Format("contact group: %zu departments and %zu groups chosen; only users are added",
                                             departs.size(), groups.size()));
    bool sent = false;
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    for (const DaxGroupUser& user : users) {
        const wxString bare = GetJidWithoutResource(user.jid);
        // Existing members are skipped, so a call naming only members sends nothing and returns
        // false.
        if (ParseName(bare).empty() || group->HasUser(bare)) continue;
        // One item per roster set (RFC 6121 2.3.1).
        static unsigned counter = 0;
        // The counter is static, so request ids stay distinct across calls.
        if (!job->StringSend(wxString::Format("<iq type=\"set\" id=\"contact-add-%u\">", ++counter) +
                             "<query xmlns=\"jabber:iq:roster\"><item jid=\"" + wxXml2Escape(bare) +
                             "\"><group>" + wxXml2Escape(group->GetName()) + "</group></item></query></iq>"))
            continue;
        // Recorded on sending, without waiting for the server's reply, so the same user later in
        // the list is not requested twice.
        group->AddUser(bare);
        sent = true;
    }
    return sent;
}
