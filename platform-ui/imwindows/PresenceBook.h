#pragma once
// The presence heard of other people, per resource.
#include <map>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "ImTypes.h"

class Presence;

/// A presence stanza as the presence rules read it.
struct HeardPresence {
    wxString jid;       ///< bare, lower case
    wxString resource;  ///< empty for a bare JID
    PTYPE type = PTYPE_OFFLINE;  ///< available or away; anything else is offline
    int priority = 0;
};

/// Reads `presence` into `heard`; false when it names no JID.
bool ReadPresence(const Presence& presence, HeardPresence& heard);

/// The last presence each resource of a person sent; the person shows the
/// presence of their resource of the highest priority (of equal ones,
/// available beats away). Keys are bare JIDs in lower case.
///
/// A person keeps at most a fixed number of resources, and an update costs
/// a lookup and a count, never a walk over the person's resources: what a
/// peer sends from many resources costs the same per stanza as from one.
class PresenceBook {
public:
    /// Resources kept per person by default: more only replace none.
    static constexpr size_t kMaxResources = 32;

    /// Keeps up to `maxResources` resources per person (at least one).
    explicit PresenceBook(size_t maxResources = kMaxResources) : m_maxResources(maxResources ? maxResources : 1) {}

    /// Notes the presence of `resource` of `jid` (offline takes it away; an
    /// offline with no resource takes every resource). True when the
    /// person's shown presence changed.
    bool Note(const wxString& jid, const wxString& resource, PTYPE type, int priority);
    PTYPE Shown(const wxString& jid) const;
    /// Resources kept of `jid`.
    size_t ResourcesOf(const wxString& jid) const;
    /// Forgets everybody (no session, or the own presence offline); answers who was not offline.
    std::vector<wxString> Clear();
    /// Forgets everybody `keep` answers false for; answers who was not offline of them.
    template <class Keep>
    std::vector<wxString> Retain(Keep&& keep) {
        std::vector<wxString> gone;
        for (auto it = m_people.begin(); it != m_people.end();) {
            if (keep(it->first)) {
                ++it;
                continue;
            }
            gone.push_back(it->first);
            it = m_people.erase(it);
        }
        return gone;
    }
    size_t Size() const { return m_people.size(); }
    /// Who is not offline.
    std::vector<wxString> Present() const {
        std::vector<wxString> present;
        for (const auto& p : m_people) present.push_back(p.first);
        return present;
    }

private:
    struct Resource {
        PTYPE type = PTYPE_OFFLINE;
        int priority = 0;
    };
    /// How a resource ranks: the first in order is the one shown.
    using Rank = std::pair<int, int>;  // (-priority, type)
    static Rank RankOf(const Resource& r) { return {-r.priority, static_cast<int>(r.type)}; }

    struct Person {
        std::map<wxString, Resource> resources;
        std::map<Rank, size_t> ranks;  ///< how many resources hold each rank
        PTYPE Shown() const { return ranks.empty() ? PTYPE_OFFLINE : static_cast<PTYPE>(ranks.begin()->first.second); }
        void Count(const Resource& r) { ++ranks[RankOf(r)]; }
        void Uncount(const Resource& r);
    };

    size_t m_maxResources;
    // Ordered, not hashed: a hashed table of a 100,000-person roster rehashes
    // every person at once as it grows, a GUI stall of a tenth of a second
    // in each book; a tree grows a node at a time.
    std::map<wxString, Person> m_people;
};
