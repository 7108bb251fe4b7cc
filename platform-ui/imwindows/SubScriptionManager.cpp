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
    const wxString key = GetJidWithoutResource(jid).Lower();
    if (key.empty()) return false;
    const int type = presence.GetType();
    RosterContacts* roster = RosterContacts::GetInstance();
    const auto known = m_types.find(key);
    int before = -1;
    if (known != m_types.end())
        before = known->second;
    else if (roster->IsLoaded())
        before = PTYPE_OFFLINE;
    m_types[key] = type;
    return roster->IsLoaded() && roster->IsContact(key) && before != -1 && before != type;
}

void SubScriptionManager::Reset() {
    m_types.clear();
}
