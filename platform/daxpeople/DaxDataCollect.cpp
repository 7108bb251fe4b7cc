/*
 * Gathers user records from a server reply and passes the organisation ones on to the people
 * store. ReadOrgUser turns one element into a record, a collection holds the records, and
 * AppendUsers queues them under the signed-in user's server.
 */
#include "DaxDataCollect.h"

#include "ChatHelpers.h"
#include "DaxJabberJob.h"

DaxDataCollect::DaxDataCollect(const DaxDataCollect& other) : m_users(other.m_users) {
    for (const auto& r : other.m_records) m_records.push_back(r->Clone());
}

DaxDataCollect& DaxDataCollect::operator=(const DaxDataCollect& other) {
    // The temporary selects the move assignment, so this does not call itself, and the old content
    // stays until every clone has been made.
    if (this != &other) *this = DaxDataCollect(other);
    return *this;
}

DepartUser::DepartUser(const wxXml2Document& doc, const wxXml2Node& query) {
    SetDocument(doc, query);
    for (wxXml2Node u = query ? query.GetFirstChildElement() : wxXml2Node(); u; u = u.GetNextElement()) {
        const wxString jid = GetJidWithoutResource(u.GetPropVal("jid"));
        if (u.GetName() == "user" && !jid.empty()) m_jids.Add(jid);
    }
}

OrgUserRecord ReadOrgUser(const wxXml2Node& user) {
    OrgUserRecord r;
    wxString jid;
    user.GetPropVals({{"jid", &jid}, {"name", &r.name}, {"title", &r.title}, {"depart", &r.depart},
                      {"mobile", &r.mobile}, {"email", &r.email}, {"order", &r.order}});
    // Lower case fits the store's lookups in its users table, which compare JIDs exactly.
    r.jid = GetJidWithoutResource(jid).Lower();
    return r;
}

bool AppendUsers(const DaxDataCollect& collection, bool) {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    DaxPeopleStore* store = DaxPeopleStore::ForFolder(job->GetUserLocal());
    if (!store) return false;
    // Save replaces records of the same server and JID.
    return store->Save(job->GetServername().Lower(), {}, collection.GetUsers());
}
