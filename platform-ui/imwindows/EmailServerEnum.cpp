// Display names of the organisation servers for the e-mail features.
#include "EmailServerEnum.h"

#include <map>

namespace {
std::map<wxString, wxString>& Names() {
    static std::map<wxString, wxString> names;  // GUI thread only
    return names;
}
}  // namespace

void SetEmailServerENUM(const wxString& key, const wxString& displayName) { Names()[key.Lower()] = displayName; }

wxString GetEmailServerENUM(const wxString& key) {
    auto it = Names().find(key.Lower());
    return it == Names().end() ? wxString() : it->second;
}
