#include "SubScriptionManager.h"

#include <memory>

#include "ChatHelpers.h"
#include "Presence.h"
#include "RosterContacts.h"

namespace {
std::unique_ptr<SubScriptionManager> s_subscriptionManager;
}

SubScriptionManager* SubScriptionManager::GetInstance() {
    if (!s_subscriptionManager) s_subscriptionManager.reset(new SubScriptionManager);
    return s_subscriptionManager.get();
}

bool SubScriptionManager::SubScriptionMe(const wxString& jid, const Presence& presence) {
    HeardPresence heard;
    if (!ReadPresence(presence, heard)) return false;
    // The bare JID the caller names decides whose presence it is.
    heard.jid = GetJidWithoutResource(jid).Lower();
    if (heard.jid.empty()) return false;
    RosterContacts* roster = RosterContacts::GetInstance();
    // Only contacts are remembered: whoever else sends presence costs nothing
    // here, and before the roster came a bounded number of anyone.
    if (roster->IsLoaded() && !roster->IsContact(heard.jid)) return false;
    if (!roster->IsLoaded() && m_book.Size() >= RosterContacts::kMaxPresencesBeforeRoster &&
        m_book.Shown(heard.jid) == PTYPE_OFFLINE)
        return false;
    const bool changed = m_book.Note(heard.jid, heard.resource, heard.type, heard.priority);
    return roster->IsLoaded() && changed;
}

PTYPE SubScriptionManager::Shown(const wxString& jid) const {
    return m_book.Shown(GetJidWithoutResource(jid).Lower());
}

void SubScriptionManager::Reset() {
    m_book.Clear();
}
