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
    /// night picture code, night text, two empty places, temperature range,
    /// wind; null when that day is not known.
    const wxArrayString* GetWeatherInfo(const wxString& day) const;
    /// Takes the days of a reply's query; false (nothing changed) when the
    /// reply holds no day or any day breaks the rules of docs/org-protocol.md.
    bool TakeReply(const wxXml2Node& query);
    /// The forecast's city; empty when the reply named none.
    const wxString& GetCity() const { return m_city; }
    void Clear() {
        m_days.clear();
        m_city.clear();
    }

private:
    WeatherManager();
    std::map<wxString, wxArrayString> m_days;
    wxString m_city;
};
