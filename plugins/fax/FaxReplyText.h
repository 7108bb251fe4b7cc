#pragma once
// Values read from fax replies.
#include <wx/string.h>

namespace netfax {

/// A recipient's result code: an optional sign and digits (empty: 0); -1
/// for anything else, including a number beyond the range of int.
int ResultCode(const wxString& text);

/// The text of a right: true only for "true", ignoring case.
bool RightValue(const wxString& text);

}  // namespace netfax
