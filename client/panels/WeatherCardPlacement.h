#pragma once
// Where the weather card goes beside the main window.
#include <wx/gdicmn.h>

/// The card's new top-left corner for a main window at `main` (screen
/// coordinates) on a display `displayWidth` wide. In the left half the card
/// overlaps the window's right edge by one pixel; in the right half it
/// touches the window's left edge when that keeps it right of x = 0.
/// Otherwise (exactly at the middle, beyond the display, or no room) the
/// card keeps `current`.
wxPoint PlaceWeatherCard(int displayWidth, const wxRect& main, int cardWidth, const wxPoint& current);
