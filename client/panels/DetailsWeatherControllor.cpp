#include "DetailsWeatherControllor.h"

DetailsWeatherControllor* DetailsWeatherControllor::GetInstance() {
    static DetailsWeatherControllor instance;
    return &instance;
}

void DetailsWeatherControllor::Start(wxWindow*, DetailWeatherUser*) {
    ++m_starts;  // Seam: the forecast card and its timer.
}
