/*
 * Takes the server's order to move the session to another address. ParseIQ checks the IQ type, the
 * sender and then the address, stores the address in OrgUtil and announces it. It returns null on
 * every path, whether the order was taken or ignored.
 */
#include "IQClusterProvider.h"

#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "JabberEventTypes.h"
#include "OrgUtil.h"
#include "Packet_Iq.h"
#include "SessionIdentity.h"
#include "wxXml2.h"

wxIMPLEMENT_DYNAMIC_CLASS(IQClusterProvider, IQProvider);

bool IQClusterProvider::IsAcceptableAddress(const wxString& host, const wxString& port) {
    // An empty part passes unchecked, but a part that is given must be valid: a good host with
    // port "abc" is refused.
    if (host.empty() && port.empty()) return true;
    // One of the two alone is the order to sign out, as both empty are.
    return (host.empty() || IsServerAddressText(host)) && (port.empty() || IsServerPortText(port));
}

Packet_Iq* IQClusterProvider::ParseIQ(Packet_Iq* packet) {
    if (packet->GetRootType() != "set") return nullptr;
    const wxString from = packet->GetRootFrom();
    // The session's credentials follow this order: the server alone may give it.
    if (!chatkernel::IsServerDomainSender(from, chatkernel::CurrentSessionIdentity())) {
        chatkernel::LogWarning("cluster move from '" + from + "' ignored: not the server");
        return nullptr;
    }
    const wxXml2Node cluster = packet->GetNode().GetFirstChildElement();
    // Blanks are stripped before the check, so attributes holding only blanks count as empty.
    const wxString host = cluster.GetPropVal("host").Strip(wxString::both);
    const wxString port = cluster.GetPropVal("port").Strip(wxString::both);
    if (!IsAcceptableAddress(host, port)) {
        chatkernel::LogWarning("cluster move ignored: not a valid server address or port");
        return nullptr;
    }
    // Stored before the event goes out, so its receivers can already read the new address.
    OrgUtil::GetInstance()->SetClusterServer(host, port);
    JabberEvent event(jabEVT_JABBER_CLUSTERCOME, 0);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    return nullptr;
}
