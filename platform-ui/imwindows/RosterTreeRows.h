#pragma once
// The contact rows of a tree that lists the roster.
#include <functional>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "wxTreeListCtrl.h"

struct RosterChanges;
struct RosterContact;

/// Rows per contact (bare JID, lower case).
using ContactRows = std::unordered_map<wxString, std::vector<wxTreeItemId>>;

/// Brings a tree's rows up to a change of the roster that is not a whole new
/// listing: each changed contact loses its rows (`remove`) and, while still in
/// the roster, gets them anew (`add`); the rows of a contact whose shown
/// presence changed take its new image.
void FollowRosterChanges(dax::wxTreeListCtrl& tree, const RosterChanges& changes, const ContactRows& rows,
                         const std::function<void(const wxString& jid)>& remove,
                         const std::function<void(const RosterContact& contact)>& add);

/// The rows of a contact (bare JID, lower case).
std::vector<wxTreeItemId> FindContactRows(const ContactRows& rows, const wxString& jid);
