// Stored organisation settings.
#include "OrgSettings.h"

#include "ChatConfig.h"
#include "OrgUtil.h"

wxString GetLastServename() { return GetConfig_("org", "LastServerName"); }
void SetLastServename(const wxString& server) { SetConfig_("org", "LastServerName", server); }
bool IsForceUpdateDepartment() { return GetConfig_RegetOrg(); }
void SetForceUpdateDepartment(bool force) { SetConfig_RegetOrg(force); }

int GetDepartRetryMs() {
    const int ms = GetConfig_Int("org", "DepartRetryMs", 5000);
    // Ten minutes at most: the fifth attempt then comes within three hours.
    return ms >= 10 && ms <= 600000 ? ms : 5000;
}

long GetMaxOrgUsers() {
    const long users = GetConfig_Int("org", "MaxOrgUsers", static_cast<int>(OrgUtil::kMaxOrgUsers));
    return users >= 1 && users <= OrgUtil::kMaxOrgUsers ? users : OrgUtil::kMaxOrgUsers;
}
