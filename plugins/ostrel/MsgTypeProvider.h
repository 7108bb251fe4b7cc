#pragma once
// The provider of message-type replies.
#include "IQProvider.h"

/// Reads list, add and delete replies into OstrelManager's store and posts
/// talEVT_OSTREL_MSGTYPE_COME, _ADD or _DELETE.
class MsgTypeProvider : public IQProvider {
public:
    MsgTypeProvider() = default;
    MsgTypeProvider(const MsgTypeProvider& other) = default;
    MsgTypeProvider& operator=(const MsgTypeProvider& other) = default;

    Packet_Iq* ParseIQ(Packet_Iq* packet) override;
    bool DoWithIQ(Packet_Iq*) override { return true; }

private:
    wxDECLARE_DYNAMIC_CLASS(MsgTypeProvider);
};
