#pragma once
// Names of a faxed document: its bare name and its name in the fax store.
#include <wx/string.h>

namespace netfax {

/// The text after the last "/" of `path`; without "/", after the last "\\";
/// the whole path when it has neither.
wxString BareFileName(const wxString& path);

/// The session id followed by the extension of the path's bare name (from
/// its last "." on, dot included; nothing when it has no dot).
wxString RemoteFileName(const wxString& sessionId, const wxString& path);

/// Whether `name` stays inside the store's folder: not empty, not "." or
/// "..", and without "/", "\\" or control characters.
bool IsSafeRemoteName(const wxString& name);

}  // namespace netfax
