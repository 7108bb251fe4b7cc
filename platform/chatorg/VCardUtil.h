#pragma once
// Asks for vCards (vcard-temp).
#include <map>

#include <wx/bitmap.h>
#include <wx/string.h>

/// Asks for vCards (vcard-temp). Requests go out at once; answers come later as events. GUI thread only.
class VCardUtil {
public:
    static VCardUtil* GetInstance();
    /// Sends the request; false when not signed in.
    bool SendGetVCard(const wxString& jid, bool force);
    /// The head picture of `jid` (resource ignored), its file in `path`; an
    /// invalid bitmap (and empty `path`) when there is none or it does not
    /// load. `flags` and `useDefault` are kept for callers' sake.
    static wxBitmap GetUseImage(const wxString& jid, wxString& path, int flags, bool useDefault);
    /// Records the picture file of `jid` (a vCard with a photo arrived).
    void SetUserImage(const wxString& jid, const wxString& file);
    void ClearImages() { m_images.clear(); }

private:
    VCardUtil() = default;
    std::map<wxString, wxString> m_images;
};
