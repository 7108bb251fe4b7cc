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

PTYPE PresenceBook::ShownOf(const std::map<wxString, Resource>& resources) {
    const Resource* shown = nullptr;
    for (const auto& r : resources)
        if (!shown || r.second.priority > shown->priority ||
            (r.second.priority == shown->priority && r.second.type < shown->type))
            shown = &r.second;
    return shown ? shown->type : PTYPE_OFFLINE;
}

bool PresenceBook::Note(const wxString& jid, const wxString& resource, PTYPE type, int priority) {
    const PTYPE before = Shown(jid);
    if (type != PTYPE_OFFLINE) {
        auto& resources = m_people[jid];
        auto known = resources.find(resource);
        if (known != resources.end())
            known->second = Resource{type, priority};
        else if (resources.size() < m_maxResources)
            resources.emplace(resource, Resource{type, priority});
    } else {
        auto known = m_people.find(jid);
        if (known != m_people.end()) {
            if (resource.empty())
                known->second.clear();
            else
                known->second.erase(resource);
            if (known->second.empty()) m_people.erase(known);
        }
    }
    return Shown(jid) != before;
}

PTYPE PresenceBook::Shown(const wxString& jid) const {
    if (m_people.empty()) return PTYPE_OFFLINE;
    auto it = m_people.find(jid);
    return it == m_people.end() ? PTYPE_OFFLINE : ShownOf(it->second);
}

std::vector<wxString> PresenceBook::Clear() {
    return Retain([](const wxString&) { return false; });
}
