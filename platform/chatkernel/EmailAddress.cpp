/*
 * Judges an address by a few character checks, without a lookup or the full mail grammar.
 */
#include "EmailAddress.h"

bool IsPlainEmailAddress(const wxString& address) {
    if (address.empty() || address.length() > 254) return false;
    const int at = address.Find('@');
    // The first and last "@" must be the same one: "a@b@c" has them at 1 and 3 and fails.
    if (at <= 0 || at != address.Find('@', true) || static_cast<size_t>(at) + 1 >= address.length()) return false;
    static const wxString kBreaking = ",;?&#<>\"'()[]\\/%:";
    for (const wxUniChar c : address)
        if (c <= 0x20 || c == 0x7f || kBreaking.Find(c) != wxNOT_FOUND) return false;
    return true;
}
