// The weather of the user's location.
#include "WeatherManager.h"

#include "CoreLog.h"
#include "IQProviderManager.h"
#include "OrgUtil.h"
#include "wxXml2.h"

namespace {
/// A picture code selects a skin picture: a short decimal number.
bool IsPictureCode(const wxString& code, bool optional) {
    // Up to four digits: 12 and 0012 pass, 12a and 12345 are refused; empty text passes only where
    // the caller allows it.
    if (code.empty()) return optional;
    if (code.length() > 4) return false;
    for (const wxUniChar c : code)
        if (c < '0' || c > '9') return false;
    return true;
}
}  // namespace

// Runs once, at the first GetInstance() call, so the provider for this namespace is registered
// only from then on.
WeatherManager::WeatherManager() {
    IQProviderManager::GetInstance()->RegisterProvider("jabber:iq:talvix:weather", "IQWeatherProvider");
}

WeatherManager* WeatherManager::GetInstance() {
    static WeatherManager instance;
    return &instance;
}

bool WeatherManager::SendGetWeather() {
    return !OrgUtil::SendIqGet("jabber:iq:talvix:weather", {}, "query", wxString()).empty();
}

const wxArrayString* WeatherManager::GetWeatherInfo(const wxString& day) const {
    // The pointer leads into m_days: do not keep it past a Clear() or the next successful
    // TakeReply().
    auto it = m_days.find(day);
    return it == m_days.end() ? nullptr : &it->second;
}

bool WeatherManager::TakeReply(const wxXml2Node& query) {
    std::map<wxString, wxArrayString> days;
    for (wxXml2Node day = query.GetFirstChildElement(); day; day = day.GetNextElement()) {
        if (day.GetName() != "day") continue;
        const wxString name = day.GetPropVal("name");
        // The order of the Add() calls fixes the indexes that the checks below and the readers of
        // GetWeatherInfo() rely on: 0 day code, 2 night code, 6 temperature, 7 wind.
        wxArrayString texts;
        texts.Add(day.GetPropVal("code"));
        texts.Add(day.GetPropVal("text"));
        texts.Add(day.GetPropVal("nightcode"));
        texts.Add(day.GetPropVal("night"));
        texts.Add(wxString());  // two places the forecast does not use
        texts.Add(wxString());
        texts.Add(day.GetPropVal("temp"));
        texts.Add(day.GetPropVal("wind"));
        // A night text needs a night code, but a night code may stand without a text.
        const bool ok = !name.empty() && name.length() <= 32 && IsPictureCode(texts[0], false) &&
                        IsPictureCode(texts[2], true) && texts[1].length() <= 200 && texts[3].length() <= 200 &&
                        texts[6].length() <= 200 && texts[7].length() <= 200 &&
                        (texts[3].empty() || !texts[2].empty());
        if (!ok) {
            chatkernel::LogWarning("weather reply refused: a day breaks the rules");
            return false;
        }
        // A day name that comes twice keeps the later texts.
        days[name] = texts;
    }
    if (days.empty()) return false;
    const wxString city = query.GetPropVal("city");
    if (city.length() > 200) {
        chatkernel::LogWarning("weather reply refused: the city name is too long");
        return false;
    }
    // Days and city are replaced together after the last check, so a refused reply leaves the
    // former forecast whole.
    m_days = days;
    m_city = city;
    return true;
}
