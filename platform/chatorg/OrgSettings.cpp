// Stored organisation settings.
#include "OrgSettings.h"

#include "ChatConfig.h"

void SetTipWhenCloseOther(bool tip) { SetConfig_Int("org", "TipWhenCloseOther", tip ? 1 : 0); }
bool GetTipWhenCloseOther() { return GetConfig_Int("org", "TipWhenCloseOther", 0) != 0; }
wxString GetLastServename() { return GetConfig_("org", "LastServerName"); }
void SetLastServename(const wxString& server) { SetConfig_("org", "LastServerName", server); }
bool IsForceUpdateDepartment() { return GetConfig_RegetOrg(); }
void SetForceUpdateDepartment(bool force) { SetConfig_RegetOrg(force); }
