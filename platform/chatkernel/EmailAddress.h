#pragma once
// What the client takes as an e-mail address from outside.
#include <wx/string.h>

/// Whether `address` is a plain e-mail address: one "@" between a non-empty
/// local part and domain, no spaces, controls or characters that would change
/// a "mailto:" address, at most 254 characters.
bool IsPlainEmailAddress(const wxString& address);
