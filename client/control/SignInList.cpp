/*
 * Splits the list into its keys and then walks the values in the same order, picking out the
 * account and the password. Fields are unescaped only after splitting, so an escaped bar cannot
 * act as a separator.
 */
#include "SignInList.h"

#include <vector>

namespace talvix::automation {
namespace {

wxString Unescape(wxString field) {
    field.Replace("&#124;", "|");
    return field;
}

}  // namespace

SignInCredentials ReadSignInList(const wxString& text) {
    const size_t length = text.length();
    const size_t countEnd = text.find('|');
    long count = 0;
    // A count that is negative or not a number gives no keys, so both results stay empty.
    if (!text.substr(0, countEnd).ToLong(&count) || count < 0) count = 0;
    size_t pos = countEnd == wxString::npos ? length : countEnd + 1;

    // A key is at least one character long: its "|" is looked for from its second character on.
    std::vector<wxString> keys;
    while (static_cast<long>(keys.size()) < count && pos < length) {
        const size_t end = text.find('|', pos + 1);
        if (end == wxString::npos) {
            keys.push_back(Unescape(text.substr(pos)));
            // One past the length marks the text as used up; a position equal to the length still
            // stands for an empty last field.
            pos = length + 1;
        } else {
            keys.push_back(Unescape(text.substr(pos, end - pos)));
            pos = end + 1;
        }
    }

    SignInCredentials found;
    bool haveAccount = false, havePassword = false;
    // For "2|account|password|ann|pw" the keys end at position 19, and the values read are "ann"
    // and "pw".
    for (const wxString& key : keys) {
        wxString value;
        if (pos <= length) {
            const size_t end = text.find('|', pos);
            value = Unescape(text.substr(pos, end == wxString::npos ? wxString::npos : end - pos));
            pos = end == wxString::npos ? length + 1 : end + 1;
        }
        // The flag, not the value, marks a match, so an empty first value still wins over a later
        // duplicate.
        if (!haveAccount && key.IsSameAs("account", false)) {
            found.account = value;
            haveAccount = true;
        } else if (!havePassword && key.IsSameAs("password", false)) {
            found.password = value;
            havePassword = true;
        }
    }
    return found;
}

}  // namespace talvix::automation
