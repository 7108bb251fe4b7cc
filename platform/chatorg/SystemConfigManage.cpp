// The deployment's system settings.
#include "SystemConfigManage.h"

#include "ChatHelpers.h"
#include "OrgUtil.h"

SystemConfigManage* SystemConfigManage::GetInstance() {
    static SystemConfigManage instance;
    return &instance;
}

bool SystemConfigManage::GetSystemConfig() {
    return !OrgUtil::SendIqGet("jabber:iq:talvix:systemconfig", {}, "query", wxString()).empty();
}
