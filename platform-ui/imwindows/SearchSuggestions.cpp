/*
 * Turns typed text into a short list of people by querying the store twice, own organisation
 * first, and shaping each record into a labelled suggestion.
 */
#include "SearchSuggestions.h"

#include "ChatHelpers.h"
#include "DaxPeopleStore.h"

SearchSuggestion MakeSearchSuggestion(int kind, const OrgUserRecord& user) {
    // Own users show the account alone, as in "Ann (ann)"; others show the whole JID, which tells
    // servers apart.
    const wxString account = kind == 1 ? ParseName(user.jid) : user.jid;
    const wxString name = user.name.empty() ? ParseName(user.jid) : user.name;
    return SearchSuggestion{kind, user.jid, wxString::Format("%s (%s)", name, account)};
}

std::vector<SearchSuggestion> FindSearchSuggestions(const DaxPeopleStore& store, const wxString& ownServer,
                                                    const wxString& text) {
    std::vector<SearchSuggestion> out;
    const wxString typed = wxString(text).Strip(wxString::both);
    // Text of blanks only ends here, before either store query runs.
    if (typed.empty()) return out;
    for (const OrgUserRecord& user : store.SearchUsers(ownServer, typed, 0, kOwnSuggestions, true))
        out.push_back(MakeSearchSuggestion(1, user));
    for (const OrgUserRecord& user : store.SearchUsersElsewhere(ownServer, typed, kBranchSuggestions))
        out.push_back(MakeSearchSuggestion(2, user));
    return out;
}
