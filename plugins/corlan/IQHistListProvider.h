#pragma once
// Reads the hit list's replies.
#include "IQProvider.h"

/// Turns getip, add_success and add_fail replies into the hit-list events.
/// Keeps nothing between replies.
class IQHistListProvider : public IQProvider {
public:
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;

private:
    wxDECLARE_DYNAMIC_CLASS(IQHistListProvider);
};
