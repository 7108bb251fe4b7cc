#pragma once
// Web addresses the secondary windows build from server-configured pages.
#include <utility>
#include <vector>

#include <wx/string.h>

/// `page` with each name=value added to its query, values URL-encoded, joined
/// with "?" or "&" as the page needs and placed before any fragment. Empty
/// when `page` is empty.
wxString AddQueryValues(const wxString& page, const std::vector<std::pair<wxString, wxString>>& values);

/// The selected interface language as the weather pages know it: "56" for
/// English (a language folder named "en..."), else the folder's name (empty
/// when no language is selected).
wxString GetCurrentLang();
