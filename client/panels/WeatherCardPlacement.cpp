/*
 * Places a card beside the main window.
 */
#include "WeatherCardPlacement.h"

wxPoint PlaceWeatherCard(int displayWidth, const wxRect& main, int cardWidth, const wxPoint& current) {
    const int half = displayWidth / 2;
    const int x = main.GetX();
    if (x < half) return wxPoint(x + main.GetWidth() - 1, main.GetY());
    // On a 1920-wide display, a window at 1200 and a 300-wide card give 900.
    if (x > half && x < displayWidth && x - cardWidth > 0) return wxPoint(x - cardWidth, main.GetY());
    return current;
}
