#pragma once
// Addresses with a time stamp, so that the server is asked again and no cache answers.
#include <wx/string.h>

namespace talvix::panels {

/// How the stamp joins the address.
enum class StampJoin {
    /// "&" when the address has a "?" and a "=", else "?" (label tabs: an
    /// address "page.html?x" gets a second "?", which still reaches the server).
    kLabel,
    /// "&" when the address has a query, else "?" (the call-centre page).
    kQuery,
};

/// `url` with "tsm=<seconds>" added before its fragment (a stamp after the
/// fragment would never reach the server). Scheme, host and port stay.
wxString AddTimeStamp(const wxString& url, long seconds, StampJoin join);

}  // namespace talvix::panels
