/*
 * Turns the text of reply elements into result codes and rights.
 */
#include "FaxReplyText.h"

#include <climits>

namespace netfax {

int ResultCode(const wxString& text) {
    if (text.empty()) return 0;
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.length()) return -1;
    long long value = 0;
    for (; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c.GetValue() - '0');
        // One above INT_MAX is let through so that "-2147483648" still parses; stopping here also
        // keeps long digit runs from overflowing.
        if (value > static_cast<long long>(INT_MAX) + 1) return -1;
    }
    if (text[0] == '-') value = -value;
    if (value > INT_MAX || value < INT_MIN) return -1;
    return static_cast<int>(value);
}

bool RightValue(const wxString& text) { return text.CmpNoCase("true") == 0; }

}  // namespace netfax
