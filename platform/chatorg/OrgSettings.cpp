// Stored organisation settings.
#include "OrgSettings.h"

#include "ChatConfig.h"

wxString GetLastServename() { return GetConfig_("org", "LastServerName"); }
void SetLastServename(const wxString& server) { SetConfig_("org", "LastServerName", server); }
bool IsForceUpdateDepartment() { return GetConfig_RegetOrg(); }
void SetForceUpdateDepartment(bool force) { SetConfig_RegetOrg(force); }
