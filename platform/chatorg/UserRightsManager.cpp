// The signed-in user's rights.
#include "UserRightsManager.h"

#include "ChatHelpers.h"
#include "OrgUtil.h"

UserRightsManager* UserRightsManager::GetInstance() {
    static UserRightsManager instance;
    return &instance;
}

bool UserRightsManager::SendUserRightsRequest() {
    return !OrgUtil::SendIqGet("jabber:iq:talvix:userrights", {}, "query", wxString()).empty();
}

UserRightsInfo* UserRightsManager::GetUserRightsInfo(const wxString& name) const {
    auto it = m_rights.find(name);
    return it == m_rights.end() ? nullptr : it->second.get();
}

void UserRightsManager::SetUserRights(const wxString& name, const wxString& value) {
    m_rights[name] = std::make_unique<UserRightsInfo>(name, value);
}
