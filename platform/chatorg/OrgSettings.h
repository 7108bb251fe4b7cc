#pragma once
// Stored organisation settings of the IM core: values kept in the configuration, nothing more.
#include <wx/string.h>

// The tip on a close by another sign-in is the core's (CloseTips.h).
#include "CloseTips.h"

/// The server whose organisation tree was shown last.
wxString GetLastServename();
void SetLastServename(const wxString& server);
/// Whether the next sign-in must fetch the departments again (the stored copy is dropped).
bool IsForceUpdateDepartment();
void SetForceUpdateDepartment(bool force);
/// The wait before a department whose users did not come is asked for
/// again, doubling with each failure ("org"/"DepartRetryMs", 5 s by default).
int GetDepartRetryMs();
/// The most users a server's organisation brings from one request for all
/// its departments ("org"/"MaxOrgUsers"): OrgUtil::kMaxOrgUsers, or fewer
/// where an administrator (or a test) sets a lower bound; never more.
long GetMaxOrgUsers();
