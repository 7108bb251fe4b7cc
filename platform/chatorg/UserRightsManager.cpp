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
