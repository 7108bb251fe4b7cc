#pragma once
// Paths under the install folder for what the shell loads and runs.
#include <wx/string.h>

namespace talvix::shell {

/// The install folder (see daxfoundation::GetInstallFolder).
wxString InstallFolder();
/// `<install folder>/<sub>` (sub may hold "/").
wxString InstallPath(const wxString& sub);
/// True when `path` is absolute and it (or, when it does not exist, its
/// folder), with links resolved, lies in the install folder or below it.
bool IsUnderInstallFolder(const wxString& path);
/// True when `folder` exists, is owned by this user or root, and neither its
/// group nor others may write it: what is swapped or run from there is ours.
bool IsPrivateFolder(const wxString& folder);

}  // namespace talvix::shell
