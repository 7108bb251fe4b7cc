// The deployment's system settings.
#include "SystemConfigManage.h"

#include "ChatHelpers.h"
#include "IQProviderManager.h"
#include "OrgUtil.h"

SystemConfigManage::SystemConfigManage() {
    IQProviderManager::GetInstance()->RegisterProvider("jabber:iq:talvix:systemconfig", "IQSystemConfigProvider");
}

SystemConfigManage* SystemConfigManage::GetInstance() {
    static SystemConfigManage instance;
    return &instance;
}

bool SystemConfigManage::GetSystemConfig() {
    return !OrgUtil::SendIqGet("jabber:iq:talvix:systemconfig", {}, "query", wxString()).empty();
}

bool GetAddPhoneFunction() {
    return SystemConfigManage::GetInstance()->GetVoiceConfig().IsConfigured();
}
