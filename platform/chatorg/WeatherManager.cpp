// The weather of the user's location.
#include "WeatherManager.h"

#include "ChatHelpers.h"
#include "OrgUtil.h"

WeatherManager* WeatherManager::GetInstance() {
    static WeatherManager instance;
    return &instance;
}

bool WeatherManager::SendGetWeather() {
    return !OrgUtil::SendIqGet("jabber:iq:talvix:weather", {}, "query", wxString()).empty();
}
