#pragma once
// Reads the weather reply into WeatherManager.
#include "IQProvider.h"

/// Provider of jabber:iq:talvix:weather replies; a taken reply is announced
/// with jabEVT_JABBER_WEATHER_COME.
class IQWeatherProvider : public IQProvider {
public:
    IQWeatherProvider() = default;
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;
    bool DoWithIQ(Packet_Iq* packet) override;

private:
    wxDECLARE_DYNAMIC_CLASS(IQWeatherProvider);
};
