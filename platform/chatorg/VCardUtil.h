#pragma once
// Asks for vCards (vcard-temp).
#include <wx/string.h>

/// Asks for vCards (vcard-temp). Requests go out at once; answers come later as events. GUI thread only.
class VCardUtil {
public:
    static VCardUtil* GetInstance();
    /// Sends the request; false when not signed in.
    bool SendGetVCard(const wxString& jid, bool force);

private:
    VCardUtil() = default;
};
