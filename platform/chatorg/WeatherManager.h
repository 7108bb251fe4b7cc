#pragma once
// The weather of the user's location.
#include <wx/string.h>

/// The weather of the user's location. Requests go out at once; answers come later as events. GUI thread only.
class WeatherManager {
public:
    static WeatherManager* GetInstance();
    /// Sends the request; false when not signed in.
    bool SendGetWeather();

private:
    WeatherManager() = default;
};
