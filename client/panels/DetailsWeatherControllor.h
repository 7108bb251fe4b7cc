#pragma once
// The weather controller: the three-day forecast card beside the weather picture.
#include <vector>

class DetailWeatherUser;
class wxWindow;

/// Shows the forecast card while the mouse rests on the weather picture.
/// The card itself comes with the secondary windows; until then Start is
/// counted (GetStarts) so the callers' behaviour can be checked.
class DetailsWeatherControllor {
public:
    static DetailsWeatherControllor* GetInstance();
    void Start(wxWindow* parent, DetailWeatherUser* user);
    int GetStarts() const { return m_starts; }
    void ResetStarts() { m_starts = 0; }

private:
    DetailsWeatherControllor() = default;
    int m_starts = 0;
};
