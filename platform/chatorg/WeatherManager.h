#pragma once
// The weather of the user's location.
#include <map>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxXml2Node;

/// The weather of the user's location. Requests go out at once; answers
/// come later (jabEVT_JABBER_WEATHER_COME). GUI thread only.
class WeatherManager {
public:
    static WeatherManager* GetInstance();
    /// Sends the request; false when not signed in.
    bool SendGetWeather();
    /// The texts of a day ("today", "tomorrow", ...): picture code, text,
    /// night picture code, night text; null when that day is not known.
    const wxArrayString* GetWeatherInfo(const wxString& day) const;
    /// Takes the days of a reply's query; false (nothing changed) when the
    /// reply holds no day or any day breaks the rules of docs/org-protocol.md.
    bool TakeReply(const wxXml2Node& query);
    void Clear() { m_days.clear(); }

private:
    WeatherManager();
    std::map<wxString, wxArrayString> m_days;
};
