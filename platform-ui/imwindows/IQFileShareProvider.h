#pragma once
// Hands the upload service's slot answers (XEP-0363) to FileTransferManager.
#include "IQProvider.h"

class IQFileShareProvider : public IQProvider {
public:
    IQFileShareProvider() = default;
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;
    bool DoWithIQ(Packet_Iq* packet) override;

private:
    wxDECLARE_DYNAMIC_CLASS(IQFileShareProvider);
};
