#pragma once
// Reads the secretary settings replies into MySecretaryManager.
#include "IQProvider.h"

/// Provider of jabber:iq:talvix:secretary replies: the answer to a change
/// this session sent is announced with jabEVT_JABBER_SECRETARYSETTING_CHANGE,
/// any other with jabEVT_JABBER_SECRETARY_COME.
class IQSecretaryProvider : public IQProvider {
public:
    IQSecretaryProvider() = default;
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;
    bool DoWithIQ(Packet_Iq* packet) override;

private:
    wxDECLARE_DYNAMIC_CLASS(IQSecretaryProvider);
};
