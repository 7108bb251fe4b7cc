#pragma once
// What the search box offers for a typed text: people of the stored organisations.
#include <vector>

#include <wx/string.h>

class DaxPeopleStore;
struct OrgUserRecord;

/// One offered person. `kind` is the search kind the box sends for it:
/// 1 a user of the own organisation, 2 a user of a branch server.
struct SearchSuggestion {
    int kind = 1;
    wxString jid;    ///< bare JID
    wxString label;  ///< "Name (account)", the server added for branch users
};

/// At most this many users of the own organisation and of branch servers.
constexpr int kOwnSuggestions = 8;
constexpr int kBranchSuggestions = 4;

/// The people whose account or name contains `text` (`%` and `_` plain):
/// the own organisation `ownServer` (store key) with the downloaded
/// organisation first, then branch servers. Nothing for a blank text.
std::vector<SearchSuggestion> FindSearchSuggestions(const DaxPeopleStore& store, const wxString& ownServer,
                                                    const wxString& text);

/// The offer of a found `user`: `kind` 1 for the own organisation, 2 for a branch server.
SearchSuggestion MakeSearchSuggestion(int kind, const OrgUserRecord& user);
