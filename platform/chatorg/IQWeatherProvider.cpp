/*
 * Hands the first child of a weather result to WeatherManager and announces it only when TakeReply
 * accepts it, so a refused reply, an error stanza or an empty result passes without an event.
 */
#include "IQWeatherProvider.h"

#include "DaxJabberEventCenter.h"
#include "Packet_Iq.h"
#include "PanelEventTypes.h"
#include "WeatherManager.h"
#include "wxXml2.h"

wxIMPLEMENT_DYNAMIC_CLASS(IQWeatherProvider, IQProvider);

Packet_Iq* IQWeatherProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet || packet->GetRootType().CmpNoCase("result") != 0) return nullptr;
    const wxXml2Node query = packet->GetNode().GetFirstChildElement();
    if (query && WeatherManager::GetInstance()->TakeReply(query)) {
        JabberEvent weather(jabEVT_JABBER_WEATHER_COME, 0);
        DaxJabberEventCenter::GetInstance()->SendEvent(weather, 0);
    }
    return nullptr;
}

bool IQWeatherProvider::DoWithIQ(Packet_Iq*) { return true; }
