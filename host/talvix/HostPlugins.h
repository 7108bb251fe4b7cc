#pragma once
// The host's share of the client's own plug-ins ("<install>/talplugins").
#include <wx/string.h>

namespace talvix::host {

/// Loads the plug-ins of `<installFolder>/talplugins` (before the top frame exists).
void ScanHostPlugins(const wxString& installFolder);
/// Runs their load entries (after the top frame exists) and has their
/// unload entries run when the client quits, before its final release.
void StartHostPlugins();

}  // namespace talvix::host
