#pragma once
// Stored organisation settings of the IM core: values kept in the configuration, nothing more.
#include <wx/string.h>

/// Whether signing in elsewhere shows a tip when this session is closed.
void SetTipWhenCloseOther(bool tip);
bool GetTipWhenCloseOther();
/// The server whose organisation tree was shown last.
wxString GetLastServename();
void SetLastServename(const wxString& server);
/// Whether the next sign-in must fetch the departments again (the stored copy is dropped).
bool IsForceUpdateDepartment();
void SetForceUpdateDepartment(bool force);
