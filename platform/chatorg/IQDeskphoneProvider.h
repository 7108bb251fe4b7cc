#pragma once
// Reads the desk-phone service's address into DeskphoneManager.
#include "IQProvider.h"

/// Provider of jabber:iq:talvix:deskphone replies: announces with
/// jabEVT_JABBER_DPX_COME whether a service is configured (0) or not (1).
class IQDeskphoneProvider : public IQProvider {
public:
    IQDeskphoneProvider() = default;
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;
    bool DoWithIQ(Packet_Iq* packet) override;

private:
    wxDECLARE_DYNAMIC_CLASS(IQDeskphoneProvider);
};
