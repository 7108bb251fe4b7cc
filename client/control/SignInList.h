#pragma once
// The decrypted sign-in list of an automation sign-in: "N|key 1|...|key N|
// value 1|...|value N", a "|" inside a field written "&#124;".
#include <wx/string.h>

namespace talvix::automation {

struct SignInCredentials {
    wxString account;
    wxString password;
};

/// The "account" and "password" values of a sign-in list (keys compared
/// without regard to case, first match). Only the fields the text holds are
/// read, whatever N claims; a missing field reads as empty.
SignInCredentials ReadSignInList(const wxString& text);

}  // namespace talvix::automation
