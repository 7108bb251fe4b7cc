/*
 * Derives a document's bare name and store name from its path, and checks store names.
 */
#include "FaxFileNames.h"

namespace netfax {

wxString BareFileName(const wxString& path) {
    size_t cut = path.rfind('/');
    if (cut == wxString::npos) cut = path.rfind('\\');
    return cut == wxString::npos ? path : path.substr(cut + 1);
}

// Folders are cut off first: with id "s1", "a.b/doc.tar.gz" gives "s1.gz" and "a.b/doc" just "s1".
wxString RemoteFileName(const wxString& sessionId, const wxString& path) {
    const wxString bare = BareFileName(path);
    const size_t dot = bare.rfind('.');
    return dot == wxString::npos ? sessionId : sessionId + bare.substr(dot);
}

bool IsSafeRemoteName(const wxString& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const wxUniChar c : name) {
        const wxUniChar::value_type v = c.GetValue();
        // The range 0x80 to 0x9f holds control characters too.
        if (v == '/' || v == '\\' || v < 0x20 || v == 0x7f || (v >= 0x80 && v < 0xa0)) return false;
    }
    return true;
}

}  // namespace netfax
