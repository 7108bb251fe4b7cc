#pragma once
// Folders and file helpers shared by the foundation's settings files.
#include <wx/string.h>

class wxXmlDocument;

namespace daxfoundation {

/// The install folder: what the client ships (locale, default config files).
/// $TALVIX_DATA_DIR when set, else the executable's folder when it holds
/// "locale" (the build tree), else <exe folder>/../share/talvix when that
/// exists (an installed client), else the executable's folder.
wxString GetInstallFolder();

/// The application folder of the IM core (created 0700): talGetAppFolder().
wxString GetAppFolder();

/// Creates `path` (with parents) with mode 0700 when missing.
bool MakePrivateFolder(const wxString& path);

/// The per-user copy `<application folder>/<subFolder>/<name>`; "config" is
/// the one folder for every "config" and "CONFIG" name of the settings files. When it is
/// missing and `<install folder>/<subFolder>/<name>` exists, the shipped copy
/// is copied there first (never over an existing file). The folder is created.
wxString GetUserCopy(const wxString& subFolder, const wxString& name);

/// Copies `from` to `to` unless `to` exists; the target appears whole or not at all.
bool CopyFileIfMissing(const wxString& from, const wxString& to);

/// Writes `data` to a temporary file beside `path` and renames it over `path`.
/// A new file gets mode 0600, a replaced one keeps its mode.
bool WriteFileAtomic(const wxString& path, const void* data, size_t size);

/// Saves `doc` (indentation step 1) with WriteFileAtomic.
bool SaveXmlAtomic(const wxXmlDocument& doc, const wxString& path);

/// Number parsing of the settings files: leading white space and a sign,
/// then leading digits count; trailing text is ignored; no digits gives 0.
long ParseLong(const wxString& text);
/// ParseLong clamped to the range of int.
int ParseInt(const wxString& text);
/// The same for a decimal fraction; no number gives 0.
double ParseDouble(const wxString& text);

}  // namespace daxfoundation
