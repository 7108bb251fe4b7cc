// The count of unread e-mail.
#include "UnReadEmailManager.h"

#include "ChatHelpers.h"
#include "OrgUtil.h"

UnReadEmailManager* UnReadEmailManager::GetInstance() {
    static UnReadEmailManager instance;
    return &instance;
}

bool UnReadEmailManager::SendUnReadEmailRequest() {
    return !OrgUtil::SendIqGet("jabber:iq:talvix:unreademail", {}, "query", wxString()).empty();
}
