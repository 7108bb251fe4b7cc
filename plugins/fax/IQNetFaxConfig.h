/*
 * Declares the packet that asks for the fax configuration; the values of the reply are kept in
 * DaxNetFaxManager, not here.
 */
#pragma once
// The fax configuration request.
#include "Packet_Iq.h"

extern const char* const kNetFaxConfigNamespace;

/// `<x xmlns="jabber:iq:getnetfaxconfig"/>`.
class IQNetFaxConfig : public Packet_Iq {
public:
    IQNetFaxConfig() = default;
    explicit IQNetFaxConfig(const wxString& text) : Packet_Iq(text) {}
    explicit IQNetFaxConfig(const Packet_Iq& received) : Packet_Iq(received) {}
    ~IQNetFaxConfig() override;

    wxString GetChildElementXML() const override;
};
