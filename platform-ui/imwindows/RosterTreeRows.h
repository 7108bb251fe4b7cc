#pragma once
// The contact rows of a tree that lists the roster.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "wxTreeListCtrl.h"

struct RosterChanges;
struct RosterContact;

/// The rows of each contact of a tree, by bare JID (lower case). Keys are
/// kept in UTF-8: in the toolkit's wide characters a roster of 100,000
/// contacts paid four bytes a character for them.
class ContactRows {
public:
    /// The rows of `jid`, first listed first.
    std::vector<wxTreeItemId> Find(const wxString& jid) const;
    void Add(const wxString& jid, const wxTreeItemId& row);
    /// The rows of `jid`, which it has no longer.
    std::vector<wxTreeItemId> Take(const wxString& jid);
    void Clear() { m_rows.clear(); }

private:
    struct Rows {
        wxTreeItemId first;
        std::vector<wxTreeItemId> more;  // a contact of several groups
    };
    std::unordered_map<std::string, Rows> m_rows;
};

/// Lists the roster into a tree a slice of contacts at a time, in JID order,
/// from the toolkit's loop: listing a large roster never holds the window up
/// for long, and a quit does not wait for it.
class RosterSlices : public wxEvtHandler {
public:
    /// `add` lists one contact; `done` follows the last slice.
    RosterSlices(std::function<void(const RosterContact&)> add, std::function<void()> done);
    ~RosterSlices() override;
    /// Lists the roster from its first contact on (the next slice comes from the loop).
    void Start();
    /// Lists no further slice.
    void Stop();
    bool IsListing() const { return m_listing; }
    /// Whether the contact `jid` (lower case) was reached by the listing (or none runs).
    bool Reached(const wxString& jid) const { return !m_listing || (!m_cursor.empty() && jid <= m_cursor); }
    /// Lists the next slice now (the timer's work).
    void ListSlice();

    static constexpr size_t kContactsPerSlice = 1000;
    /// The longest a slice lists before it leaves the rest to the next.
    static constexpr int kSliceMs = 25;
    /// From this many contacts on, a finished listing gives the memory
    /// freed meanwhile back to the system.
    static constexpr size_t kReleaseMemoryFrom = 20000;

private:
    std::function<void(const RosterContact&)> m_add;
    std::function<void()> m_done;
    wxTimer m_timer;
    wxString m_cursor;  // the last contact listed
    bool m_listing = false;
};

/// Brings a tree's rows up to a change of the roster that is not a whole new
/// listing: each changed contact the listing reached loses its rows
/// (`remove`) and, while still in the roster, gets them anew (`add`); the
/// rows of a contact whose shown presence changed take its new image.
void FollowRosterChanges(dax::wxTreeListCtrl& tree, const RosterChanges& changes, const RosterSlices& slices,
                         const std::function<std::vector<wxTreeItemId>(const wxString& jid)>& rowsOf,
                         const std::function<void(const wxString& jid)>& remove,
                         const std::function<void(const RosterContact& contact)>& add);

