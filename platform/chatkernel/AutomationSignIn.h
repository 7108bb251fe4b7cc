#pragma once
// What the IM core offers an automation sign-in: the department-update
// switch, the digest of a password and whether callers may read it.
#include <wx/string.h>

/// Forces the department data to be fetched afresh on the next sign-in
/// (true while an automation sign-in runs).
void SetForceUpdateDepartment(bool force);
bool GetForceUpdateDepartment();

/// The MD5 digest of `text`'s UTF-8 bytes as 32 lower-case hexadecimal digits.
wxString Md5Encode(const wxString& text);

/// Whether outside callers may read the session's password or its digest:
/// the setting [security] RevealPassword, off unless set to 1.
bool GetRevealPassword();
