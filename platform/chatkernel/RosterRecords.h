#pragma once
// The roster's contacts as one record each, and the roster reply read into
// them on the session thread.
#include <memory>
#include <set>

#include <wx/arrstr.h>
#include <wx/string.h>

struct _xmlDoc;  // libxml2's document

/// Names that take only the room they need: the toolkit's array reserves
/// room for 16 at its first name and again at each copy, which for a
/// roster of 100,000 contacts of one group each was 77 MB.
class NameList : public wxArrayString {
public:
    NameList() = default;
    NameList(const wxArrayString& names) { Assign(names); }
    NameList(const NameList& names) : wxArrayString() { Assign(names); }
    NameList& operator=(const wxArrayString& names) {
        if (&names != this) Assign(names);
        return *this;
    }
    NameList& operator=(const NameList& names) { return *this = static_cast<const wxArrayString&>(names); }
    size_t Add(const wxString& name, size_t copies = 1) {
        Alloc(GetCount() + copies);
        return wxArrayString::Add(name, copies);
    }

private:
    void Assign(const wxArrayString& names) {
        Clear();  // frees the room too
        Alloc(names.GetCount());
        for (const wxString& name : names) wxArrayString::Add(name);
    }
};

/// One roster contact. The record is the only copy of the contact's JID:
/// containers are ordered by it, never keyed by a second copy.
struct RosterContact {
    wxString jid;  ///< bare JID, lower case: the record's place in its container
    // Not part of the order: changed in place in an ordered container.
    mutable wxString name;
    mutable NameList groups;  ///< empty when the reader was given no default group
};

/// Orders records by JID; a JID (lower case) finds its record without a record made for it.
struct RosterContactOrder {
    using is_transparent = void;
    bool operator()(const RosterContact& a, const RosterContact& b) const { return a.jid < b.jid; }
    bool operator()(const RosterContact& a, const wxString& jid) const { return a.jid < jid; }
    bool operator()(const wxString& jid, const RosterContact& b) const { return jid < b.jid; }
};

/// The roster's contacts, in JID order.
using RosterRecords = std::set<RosterContact, RosterContactOrder>;

namespace chatkernel {

/// Bounds of what one roster item may bring; JIDs are bounded by RFC 7622.
constexpr size_t kMaxRosterJidChars = 3071;
constexpr size_t kMaxRosterTextChars = 1024;
constexpr size_t kMaxRosterGroups = 64;

/// Reads the items of a roster result (`doc`, an iq of type result with a
/// jabber:iq:roster query) into records and takes them out of the document,
/// which then costs the GUI thread nothing to route. An item without a
/// JID or with one too long, of subscription "remove", or repeating a JID
/// already read is left out; its name and groups are bounded as a push's are. A contact
/// without a name is named by the JID's local part, and one in no group is
/// in `defaultGroup` (when given). Null when `doc` is no roster result.
/// Meant for the session thread.
std::unique_ptr<RosterRecords> TakeRosterReply(_xmlDoc* doc, const wxString& defaultGroup = wxString());

}  // namespace chatkernel
