/*
 * Adds encoded values to page addresses and derives the weather pages' language code from the
 * selected language's folder.
 */
#include "WebPageAddress.h"

#include <wx/filename.h>

#include "ChatHelpers.h"
#include "LanguageHandler.h"

wxString AddQueryValues(const wxString& page, const std::vector<std::pair<wxString, wxString>>& values) {
    if (page.empty()) return wxString();
    const int hash = page.Find('#');
    wxString address = hash == wxNOT_FOUND ? page : page.Left(hash);
    const wxString fragment = hash == wxNOT_FOUND ? wxString() : page.Mid(hash);
    for (const auto& [name, value] : values) {
        // Tested again for each pair, so "p" with a=1 and b=2 becomes "p?a=1&b=2".
        if (!address.EndsWith("?") && !address.EndsWith("&")) address += address.Contains("?") ? "&" : "?";
        address += name + "=" + UrlEncode(value);
    }
    return address + fragment;
}

wxString GetCurrentLang() {
    LanguageHandler* languages = LanguageHandler::GetInstance();
    const wxString folder = wxFileName(languages->GetLanguageLocal(languages->GetSelected())).GetFullName();
    // Lower-casing first makes "EN_us" give "56" too.
    return folder.Lower().StartsWith("en") ? wxString("56") : folder;
}
