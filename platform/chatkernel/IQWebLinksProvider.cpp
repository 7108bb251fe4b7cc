/*
 * Turns a result of the web-link query into a map from key to address, hands the map over as a
 * whole and then tells listeners by an event, so that the new links are in place before a listener
 * looks one up.
 */
#include "IQWebLinksProvider.h"

#include <map>

#include "DaxJabberEventCenter.h"
#include "MyWebManager.h"
#include "PanelEventTypes.h"
#include "Packet_Iq.h"

wxIMPLEMENT_DYNAMIC_CLASS(IQWebLinksProvider, IQProvider);

Packet_Iq* IQWebLinksProvider::ParseIQ(Packet_Iq* packet) {
    if (packet->GetRootType().CmpNoCase("result") != 0) return nullptr;
    const wxXml2Node query = packet->GetNode().GetFirstChildElement();
    std::map<wxString, wxString> links;
    for (wxXml2Node link = query.GetFirstChildElement(); link; link = link.GetNextElement()) {
        if (link.GetName() != "link") continue;
        const wxString key = link.GetPropVal("key");
        // A link without a key is skipped; a repeated key keeps the last address.
        if (!key.empty()) links[key] = link.GetPropVal("url");
    }
    MyWebManager::GetInstance()->SetLinks(links);
    // A notice that came before its page's address was known opens now.
    JabberEvent arrived(jabEVT_JABBER_WEBLINKS, 0);
    DaxJabberEventCenter::GetInstance()->SendEvent(arrived, 0);
    return nullptr;
}

bool IQWebLinksProvider::DoWithIQ(Packet_Iq*) { return true; }
