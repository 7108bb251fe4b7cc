// Asks for vCards (vcard-temp).
#include "VCardUtil.h"

#include "ChatHelpers.h"
#include "OrgUtil.h"

VCardUtil* VCardUtil::GetInstance() {
    static VCardUtil instance;
    return &instance;
}

bool VCardUtil::SendGetVCard(const wxString& jid, bool force) {
    (void)force;  // the server always answers with the current card
    return !OrgUtil::SendIqGet("vcard-temp", {}, "vCard", GetJidWithoutResource(jid)).empty();
}
