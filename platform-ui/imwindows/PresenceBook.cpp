/*
 * Tracks who is present by keeping, for each person, a map of resources and a count of resources
 * per rank. ReadPresence brings a stanza into the form Note expects, and Note updates both maps
 * together and reports whether the shown presence changed. A person is in the book only while at
 * least one resource is kept, which is why being listed means not being offline.
 */
#include "PresenceBook.h"

#include "ChatHelpers.h"
#include "Presence.h"

bool ReadPresence(const Presence& presence, HeardPresence& heard) {
    const wxString full = presence.GetJid();
    heard.jid = GetJidWithoutResource(full).Lower();
    if (heard.jid.empty()) return false;
    heard.resource = full.length() > heard.jid.length() ? full.Mid(heard.jid.length() + 1) : wxString();
    const PTYPE type = presence.GetType();
    heard.type = type == PTYPE_AVAILABLE || type == PTYPE_AWAY ? type : PTYPE_OFFLINE;
    heard.priority = presence.GetPriority();
    return true;
}

// Must be given the values that were counted, so callers run it before they overwrite or erase the
// resource. A rank that drops to zero is erased, because Shown reads the first key without looking
// at its count.
void PresenceBook::Person::Uncount(const Resource& r) {
    const auto it = ranks.find(RankOf(r));
    if (it == ranks.end()) return;
    if (--it->second == 0) ranks.erase(it);
}

bool PresenceBook::Note(const wxString& jid, const wxString& resource, PTYPE type, int priority) {
    if (type != PTYPE_OFFLINE) {
        const auto found = m_people.find(jid);
        if (found == m_people.end() || found->second.resources.size() < m_maxResources) {
            Person& person = found == m_people.end() ? m_people[jid] : found->second;
            const PTYPE before = person.Shown();
            const Resource now{type, priority};
            const auto placed = person.resources.emplace(resource, now);
            // emplace leaves an existing entry as it was, so its old rank is taken out before the
            // new value goes in.
            if (!placed.second) {
                person.Uncount(placed.first->second);
                placed.first->second = now;
            }
            person.Count(now);
            return person.Shown() != before;
        }
        // A full person takes news of the resources kept only.
        Person& person = found->second;
        const auto known = person.resources.find(resource);
        if (known == person.resources.end()) return false;
        const PTYPE before = person.Shown();
        person.Uncount(known->second);
        known->second = Resource{type, priority};
        person.Count(known->second);
        return person.Shown() != before;
    }
    const auto found = m_people.find(jid);
    if (found == m_people.end()) return false;
    Person& person = found->second;
    const PTYPE before = person.Shown();
    if (resource.empty()) {
        m_people.erase(found);
        return before != PTYPE_OFFLINE;
    }
    const auto known = person.resources.find(resource);
    if (known == person.resources.end()) return false;
    person.Uncount(known->second);
    person.resources.erase(known);
    // Read before the erase below, which would leave `person` dangling.
    const PTYPE after = person.Shown();
    if (person.resources.empty()) m_people.erase(found);
    return after != before;
}

PTYPE PresenceBook::Shown(const wxString& jid) const {
    if (m_people.empty()) return PTYPE_OFFLINE;
    const auto it = m_people.find(jid);
    return it == m_people.end() ? PTYPE_OFFLINE : it->second.Shown();
}

size_t PresenceBook::ResourcesOf(const wxString& jid) const {
    const auto it = m_people.find(jid);
    return it == m_people.end() ? 0 : it->second.resources.size();
}

std::vector<wxString> PresenceBook::Clear() {
    return Retain([](const wxString&) { return false; });
}
