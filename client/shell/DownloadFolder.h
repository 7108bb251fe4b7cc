#pragma once
// The folder received files go to, ready to be opened.
#include <wx/string.h>

namespace talvix::shell {

/// The download folder of `setting`: a relative one lies under `appFolder`.
/// Created (0700, with missing parents) when missing. Empty when it cannot
/// be had.
wxString PrepareDownloadFolder(const wxString& setting, const wxString& appFolder);

}  // namespace talvix::shell
