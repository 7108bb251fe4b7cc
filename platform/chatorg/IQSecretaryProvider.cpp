/*
 * Passes secretary replies to MySecretaryManager and, once one is accepted, announces it as a
 * changed setting or as arrived data, depending on the reply's id.
 */
#include "IQSecretaryProvider.h"

#include "DaxJabberEventCenter.h"
#include "MySecretaryManager.h"
#include "OrgEventTypes.h"
#include "Packet_Iq.h"
#include "PanelEventTypes.h"
#include "wxXml2.h"

wxIMPLEMENT_DYNAMIC_CLASS(IQSecretaryProvider, IQProvider);

Packet_Iq* IQSecretaryProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet) return nullptr;
    MySecretaryManager* secretaries = MySecretaryManager::GetInstance();
    // Asked before the type test, so that TakeChangeId sees the ids of error replies too.
    const bool change = secretaries->TakeChangeId(packet->GetRootId());
    if (packet->GetRootType().CmpNoCase("result") != 0) return nullptr;
    const wxXml2Node query = packet->GetNode().GetFirstChildElement();
    // A refused reply sends no event.
    if (query && secretaries->TakeReply(query)) {
        JabberEvent come(change ? jabEVT_JABBER_SECRETARYSETTING_CHANGE : jabEVT_JABBER_SECRETARY_COME, 0);
        DaxJabberEventCenter::GetInstance()->SendEvent(come, 0);
    }
    return nullptr;
}

bool IQSecretaryProvider::DoWithIQ(Packet_Iq*) { return true; }
