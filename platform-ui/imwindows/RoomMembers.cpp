/*
 * Collects member addresses from local data, the people store for a department and the roster for
 * a contact group. Nothing known gives an empty array.
 */
#include "RoomMembers.h"

#include <set>

#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "RosterContacts.h"

wxArrayString GetDepartMembers(const wxString& departId) {
    wxArrayString members;
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    DaxPeopleStore* store = DaxPeopleStore::ForFolder(job->GetUserLocal());
    if (!store || departId.empty()) return members;
    const wxString server = job->GetServername().Lower();

    // The department and everything below it; parents may come after children.
    std::set<wxString> wanted{departId};
    const std::vector<OrgDepartRecord> departs = store->LoadDeparts(server);
    // Repeats until a pass adds nothing. With C (under B) listed before B (under A) and A wanted,
    // pass one adds B, pass two C, pass three ends it. Known ids don't count as growth, so a
    // parent cycle ends too.
    for (bool grew = true; grew;) {
        grew = false;
        for (const OrgDepartRecord& d : departs)
            if (!d.parent.empty() && wanted.count(d.parent) && wanted.insert(d.id).second) grew = true;
    }
    int64_t cursor = 0;
    // Only an empty slice ends the reading.
    for (;;) {
        const std::vector<OrgUserRecord> slice = store->LoadUsers(server, &cursor, 2000);
        if (slice.empty()) break;
        for (const OrgUserRecord& user : slice)
            if (wanted.count(user.depart)) members.Add(user.jid);
    }
    return members;
}

wxArrayString GetGroupMembers(const wxString& group) {
    wxArrayString members;
    for (const RosterContact& contact : RosterContacts::GetInstance()->GetContacts())
        if (contact.groups.Index(group) != wxNOT_FOUND) members.Add(contact.jid);
    return members;
}
