/*
 * Asks the server where the desk-phone service is and keeps the checked answer. SendGetService
 * only sends; the reply reaches TakeReply later through the provider registered in the
 * constructor, and GetService then gives the stored address.
 */
#include "DeskphoneManager.h"

#include "CoreLog.h"
#include "IQProviderManager.h"
#include "OrgUtil.h"
#include "wxXml2.h"

namespace {
/// A host name or address: letters, digits, ".", "-", ":", "[", "]".
bool IsHostText(const wxString& host) {
    if (host.empty() || host.length() > 253) return false;
    for (const wxUniChar c : host) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain && c != '.' && c != '-' && c != ':' && c != '[' && c != ']') return false;
    }
    return true;
}
}  // namespace

DeskphoneManager::DeskphoneManager() {
    // Registered here, so the provider is in place before the first request can be sent through
    // the instance.
    IQProviderManager::GetInstance()->RegisterProvider("jabber:iq:talvix:deskphone", "IQDeskphoneProvider");
}

DeskphoneManager* DeskphoneManager::GetInstance() {
    static DeskphoneManager instance;
    return &instance;
}

bool DeskphoneManager::SendGetService() {
    return !OrgUtil::SendIqGet("jabber:iq:talvix:deskphone", {}, "query", wxString()).empty();
}

bool DeskphoneManager::TakeReply(const wxXml2Node& query) {
    // Cleared first, so a refused or empty reply does not leave the former address in use.
    m_service = Service();
    for (wxXml2Node child = query.GetFirstChildElement(); child; child = child.GetNextElement()) {
        if (child.GetName() != "service") continue;
        const wxString host = child.GetPropVal("host");
        unsigned long port = 0;
        // The first service element decides, even if a later one would be valid. Ports "0",
        // "65536" and "80x" are refused, so the cast below cannot cut the number.
        if (!IsHostText(host) || !child.GetPropVal("port").ToULong(&port) || port == 0 || port > 65535) {
            chatkernel::LogWarning("desk-phone service refused: host or port out of rule");
            return false;
        }
        m_service.host = host;
        m_service.port = static_cast<unsigned short>(port);
        return true;
    }
    return false;
}
