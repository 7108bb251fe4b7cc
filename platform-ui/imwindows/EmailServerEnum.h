#pragma once
// Which display name the e-mail features show for each organisation server.
#include <wx/string.h>

/// Records `displayName` as the name of server `key` for the e-mail features.
void SetEmailServerENUM(const wxString& key, const wxString& displayName);
/// The name recorded for `key`; empty when none.
wxString GetEmailServerENUM(const wxString& key);
