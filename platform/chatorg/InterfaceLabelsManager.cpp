// The interface labels of the server-extension plug-in; its plug-in library reads the answer.
#include "InterfaceLabelsManager.h"

#include "ChatHelpers.h"
#include "OrgUtil.h"

InterfaceLabelsManager* InterfaceLabelsManager::GetInstance() {
    static InterfaceLabelsManager instance;
    return &instance;
}

bool InterfaceLabelsManager::GetInterfacelabels() {
    return !OrgUtil::SendIqGet("jabber:iq:getinterfacelabels", {}, "x", wxString()).empty();
}
