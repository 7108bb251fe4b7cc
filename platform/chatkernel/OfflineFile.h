#pragma once
// The request that tells the server a received file is being fetched.
#include <wx/string.h>

/// An OfflineFile request (docs/org-protocol.md "Offered files"): the user
/// starts fetching the offered stream; `marker` 1 says the fetch began.
/// `version` "1" asks the file service to keep the upload until the fetch is
/// complete (its resuming version); empty for an older service.
struct OfflineFile {
    static const char* const kNamespace;

    wxString from;      ///< the own bare JID
    wxString to;        ///< the server
    wxString streamId;
    int marker = 1;
    wxString fileName;
    wxString version;

    /// The IQ text with the id `id`; every value is escaped.
    wxString ToXml(const wxString& id) const;
    /// Sends it on the session (a fresh id); false when nothing went out.
    bool Send() const;
};
