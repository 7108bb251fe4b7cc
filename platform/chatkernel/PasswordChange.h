#pragma once
// The server's request for a new password and its answer to the change.
#include "IQProvider.h"

/// urn:talvix:password: the server flags the account; only the server
/// itself (no from, or its domain) may. Sends jabEVT_JABBER_CHECKPASS_COME.
class IQPasswordCheckProvider : public IQProvider {
public:
    IQPasswordCheckProvider() = default;
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;

private:
    wxDECLARE_DYNAMIC_CLASS(IQPasswordCheckProvider);
};

/// jabber:iq:register replies: the server's answer to DaxJabberJob::ChangePassword.
class IQRegisterProvider : public IQProvider {
public:
    IQRegisterProvider() = default;
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;

private:
    wxDECLARE_DYNAMIC_CLASS(IQRegisterProvider);
};
