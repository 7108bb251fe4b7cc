#include "IQSystemConfigProvider.h"

#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "OrgEventTypes.h"
#include "Packet_Iq.h"
#include "SystemConfigManage.h"
#include "wxXml2.h"

wxIMPLEMENT_DYNAMIC_CLASS(IQSystemConfigProvider, IQProvider);

bool IQSystemConfigProvider::TakeVoice(const wxXml2Node& query) {
    for (wxXml2Node child = query.GetFirstChildElement(); child; child = child.GetNextElement()) {
        if (child.GetName() != "voice") continue;
        VoiceConfig voice;
        wxString error;
        if (!VoiceConfig::FromElement(child, &voice, &error)) {
            chatkernel::LogWarning("voice configuration refused: " + error);
            return false;
        }
        SystemConfigManage::GetInstance()->SetVoiceConfig(voice);
        return true;
    }
    return false;
}

Packet_Iq* IQSystemConfigProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet || packet->GetRootType().CmpNoCase("result") != 0) return nullptr;
    const wxXml2Node query = packet->GetNode().GetFirstChildElement();
    if (!query) return nullptr;
    if (TakeVoice(query)) {
        JabberEvent voice(jabEVT_JABBER_VOICE_COME, 0);
        DaxJabberEventCenter::GetInstance()->SendEvent(voice, 0);
    }
    return nullptr;
}

bool IQSystemConfigProvider::DoWithIQ(Packet_Iq*) { return true; }
