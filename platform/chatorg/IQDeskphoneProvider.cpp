/*
 * Hands a desk-phone reply to DeskphoneManager and announces the outcome; a reply that is not a
 * result announces nothing.
 */
#include "IQDeskphoneProvider.h"

#include "DaxJabberEventCenter.h"
#include "DeskphoneManager.h"
#include "Packet_Iq.h"
#include "PanelEventTypes.h"
#include "wxXml2.h"

wxIMPLEMENT_DYNAMIC_CLASS(IQDeskphoneProvider, IQProvider);

Packet_Iq* IQDeskphoneProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet || packet->GetRootType().CmpNoCase("result") != 0) return nullptr;
    const wxXml2Node query = packet->GetNode().GetFirstChildElement();
    // Without a query TakeReply is not run: 1 is announced and the stored service stays unchanged.
    const bool configured = query && DeskphoneManager::GetInstance()->TakeReply(query);
    JabberEvent come(jabEVT_JABBER_DPX_COME, 0);
    come.SetInt(configured ? 0 : 1);
    DaxJabberEventCenter::GetInstance()->SendEvent(come, 0);
    return nullptr;
}

bool IQDeskphoneProvider::DoWithIQ(Packet_Iq*) { return true; }
