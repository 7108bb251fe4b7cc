#pragma once
// Files made in the download folder from names other users chose.
#include <cstddef>
#include <cstdint>

#include <wx/string.h>

namespace chatkernel {

/// The offered name made fit for the download folder: its last path part,
/// without control characters, bidirectional and invisible characters
/// written as "<U+XXXX>", at most 120 characters and `maxBytes` bytes of
/// UTF-8, cut on a whole character with the extension kept; a leading dot
/// becomes "_", a name of only dots and spaces is "_", and "file" when
/// nothing is left.
wxString SafeDownloadName(const wxString& offered, size_t maxBytes = 243);

/// Creates, owner-only, a new empty file for `name` in `folder` and its
/// partial download beside it (`<file>.part`), both never existing before:
/// "name (2).ext", "name (3).ext", ... when taken. The name is cut to the
/// folder's file system's limit in bytes, leaving room for " (1000)" and
/// ".part". The file's path, or empty with what failed in `why`.
wxString ReserveDownloadFile(const wxString& folder, const wxString& name, wxString* why = nullptr);

/// The file a kept partial download `part` (of `target`) becomes when it is
/// continued: `target` when it is free again (then made anew) or still the
/// empty file that held its name, else a new name for `name` in `folder` as
/// ReserveDownloadFile makes, with the part moved beside it; a file put there
/// meanwhile is never replaced. Its path, or empty with what failed in `why`.
wxString ReclaimDownloadFile(const wxString& folder, const wxString& name, const wxString& target,
                             const wxString& part, wxString* why = nullptr);

/// Whole percent of `done` of `total`: 0 when total is not positive, at most 100.
int DownloadPercent(int64_t done, int64_t total);

/// The folder received files go to when none is configured: the desktop's
/// download folder `desktopDownloads` when it exists and is not `home`
/// itself, else `home`/Downloads, made owner-only when missing.
wxString DefaultDownloadFolder(const wxString& home, const wxString& desktopDownloads);

/// The canonical form of an existing folder or file (symbolic links resolved); empty when it does not exist.
wxString CanonicalPath(const wxString& path);

}  // namespace chatkernel
