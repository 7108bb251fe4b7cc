#pragma once
// Who belongs to a department or contact group, as far as this client knows.
#include <wx/arrstr.h>

/// The users of department `departId` and of its sub-departments, from the
/// local user store of the signed-in server (bare JIDs).
wxArrayString GetDepartMembers(const wxString& departId);
/// The roster contacts filed under the group `group` (bare JIDs).
wxArrayString GetGroupMembers(const wxString& group);
