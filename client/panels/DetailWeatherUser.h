#pragma once
// A window that shows the weather controller's forecast card.
#include <wx/gdicmn.h>

/// The weather controller asks its user where the weather picture lies, to
/// place the forecast card beside it.
class DetailWeatherUser {
public:
    virtual wxRect GetWeatherRect() = 0;

protected:
    // Users are never deleted through this interface.
    ~DetailWeatherUser() = default;
};
