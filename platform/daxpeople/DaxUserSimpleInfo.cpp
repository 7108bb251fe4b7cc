#include "DaxUserSimpleInfo.h"

#include <map>

#include <wx/filename.h>

#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "IncomingMessage.h"

namespace {
// The store's records by bare JID in lower case; GUI thread only.
std::map<wxString, DaxUserSimpleInfo>& Records() {
    static std::map<wxString, DaxUserSimpleInfo> records;
    return records;
}

wxString Key(const wxString& jid) {
    return jid.BeforeFirst('/').Lower();
}
}  // namespace

DaxUserSimpleInfo GetUserSimpleInfo(const wxString& jid) {
    auto it = Records().find(Key(jid));
    if (it != Records().end()) return it->second;
    // Otherwise the stored organisation record, its name as the nick.
    // A lookup never creates the user's folder or store.
    const wxString folder = DaxJabberJob::GetInstance()->GetUserLocal();
    if (jid.empty() || folder.empty() || !wxFileName::FileExists(wxFileName(folder, "User.db").GetFullPath()))
        return DaxUserSimpleInfo();
    DaxPeopleStore* store = DaxPeopleStore::ForFolder(folder);
    if (!store) return DaxUserSimpleInfo();
    const USER_SIMPLE_INFO stored = store->GetUserSimpleInfo(Key(jid));
    if (stored.name.empty()) return DaxUserSimpleInfo();
    DaxUserSimpleInfo record(Key(jid), stored.name, stored.sex, stored.userType, stored.voipPhone);
    record.SetDepartId(stored.depart);
    return record;
}

void SetUserSimpleInfo(const DaxUserSimpleInfo& info) {
    if (!info.IsValid()) return;
    Records()[Key(info.GetUserAccount().GetText())] = info;
}

void ClearUserSimpleInfo() {
    Records().clear();
}

namespace {
/// Chat messages name their sender from this store.
const bool s_nameLookupInstalled = [] {
    chatkernel::SetUserNameLookup([](const wxString& jid) {
        const DaxUserSimpleInfo info = GetUserSimpleInfo(jid);
        return info.IsValid() ? info.GetNick() : wxString();
    });
    return true;
}();
}  // namespace
