#pragma once
// The broadcast requests of the client (urn:talvix:broadcast) and the
// server's list of waiting timed broadcasts.
#include <vector>

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

class wxXml2Node;

/// One broadcast: its receivers, title and text; a valid `at` makes it timed.
struct BroadcastDraft {
    wxString id;  ///< the server's id (lists only)
    wxString title;
    wxString body;
    wxArrayString users;        ///< bare JIDs
    wxArrayString departments;  ///< department ids
    wxArrayString groups;       ///< contact-group names
    wxDateTime at;              ///< invalid: at once

    bool HasReceivers() const { return !users.empty() || !departments.empty() || !groups.empty(); }
};

namespace talvix::broadcast {

inline constexpr const char* kNamespace = "urn:talvix:broadcast";

/// `<iq type="set">` sending `draft` to the server `domain`.
wxString BuildSend(const wxString& iqId, const wxString& domain, const BroadcastDraft& draft);
/// `<iq type="get">` asking for the own waiting timed broadcasts.
wxString BuildList(const wxString& iqId, const wxString& domain);
/// `<iq type="set">` cancelling the waiting broadcast `broadcastId`.
wxString BuildCancel(const wxString& iqId, const wxString& domain, const wxString& broadcastId);
/// The broadcasts of a `broadcasts` element; ones without id are left out.
std::vector<BroadcastDraft> ParseList(const wxXml2Node& broadcasts);
/// XEP-0082 UTC text of a time ("2026-12-14T20:00:00Z"), and back (invalid when malformed).
wxString FormatTime(const wxDateTime& when);
wxDateTime ParseTime(const wxString& text);

}  // namespace talvix::broadcast
