/*
 * Puts a time stamp parameter between an address's query and its fragment.
 */
#include "TimeStampedUrl.h"

namespace talvix::panels {

wxString AddTimeStamp(const wxString& url, long seconds, StampJoin join) {
    const int hash = url.Find('#');
    const wxString base = hash == wxNOT_FOUND ? url : url.Left(hash);
    const wxString fragment = hash == wxNOT_FOUND ? wxString() : url.Mid(hash);
    const bool query = base.Contains("?");
    // With 5 seconds, "p?x#a" becomes "p?x?tsm=5#a" for kLabel but "p?x&tsm=5#a" for kQuery.
    const bool amp = join == StampJoin::kLabel ? query && base.Contains("=") : query;
    return wxString::Format("%s%stsm=%ld", base, amp ? "&" : "?", seconds) + fragment;
}

}  // namespace talvix::panels
