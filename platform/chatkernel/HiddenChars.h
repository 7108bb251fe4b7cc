#pragma once
// Characters of a peer's text that would change how it reads without being seen.
#include <cstddef>

#include <wx/string.h>

namespace chatkernel {

/// Control, bidirectional, zero-width and line-separator characters.
bool IsHiddenChar(wxUniChar c);

/// `text` with every hidden character written as "<U+XXXX>", so that a
/// name like "invoice<U+202E>gpj.sh" cannot pass for "invoicehs.jpg"; at
/// most `limit` characters of the result, a code never cut in half.
/// `*cut` (when given) tells whether something was left out.
wxString ShowHiddenChars(const wxString& text, size_t limit = wxString::npos, bool* cut = nullptr);

}  // namespace chatkernel
