// The user's own panels of the main window.
#include "MyPanelManager.h"

#include "ChatHelpers.h"
#include "OrgUtil.h"

MyPanelManager* MyPanelManager::GetInstance() {
    static MyPanelManager instance;
    return &instance;
}

bool MyPanelManager::GetMyPanelRequest() {
    return !OrgUtil::SendIqGet("jabber:iq:talvix:mypanel", {}, "query", wxString()).empty();
}
