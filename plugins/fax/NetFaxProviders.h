#pragma once
// The providers of the fax replies (created by the IM core from their class
// information). Each reads its reply on the GUI thread and returns no packet.
#include "IQProvider.h"

/// Fax action replies and pushes: "result" posts
/// jabEVT_JABBER_NETFAX_RESULTCOME, "getresult" jabEVT_JABBER_NETFAX_ALLRESULTCOME,
/// each with the filled IQNetFaxAction as client data for the call only.
class IQNetFaxActionProvider : public IQProvider {
public:
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;

private:
    wxDECLARE_DYNAMIC_CLASS(IQNetFaxActionProvider);
};

/// The fax configuration: "available" sets the availability, FTP settings and
/// rights; any other action clears only the availability. Posts nothing.
class IQNetFaxConfigProvider : public IQProvider {
public:
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;

private:
    wxDECLARE_DYNAMIC_CLASS(IQNetFaxConfigProvider);
};

/// The SIP properties: "getsip" posts jabEVT_JABBER_NETFAX_SIPCOME with the
/// IQNetFaxProperty as client data for the call only.
class IQNetFaxPropertyProvider : public IQProvider {
public:
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;

private:
    wxDECLARE_DYNAMIC_CLASS(IQNetFaxPropertyProvider);
};
