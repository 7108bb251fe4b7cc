#pragma once
// Reads the server's web-link list into MyWebManager.
#include "IQProvider.h"

/// Provider of jabber:iq:talvix:weblinks replies.
class IQWebLinksProvider : public IQProvider {
public:
    IQWebLinksProvider() = default;
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;
    bool DoWithIQ(Packet_Iq* packet) override;

private:
    wxDECLARE_DYNAMIC_CLASS(IQWebLinksProvider);
};
