#pragma once
// The request for the user's password of another web application.
#include "Packet_Iq.h"

/// An empty `<x xmlns="jabber:iq:otherpassword"/>`.
class IQOtherPassword : public Packet_Iq {
public:
    IQOtherPassword() = default;
    explicit IQOtherPassword(const wxString& text) : Packet_Iq(text) {}
    explicit IQOtherPassword(const Packet_Iq& received) : Packet_Iq(received) {}
    ~IQOtherPassword() override = default;

    wxString GetChildElementXML() const override { return "<x xmlns=\"jabber:iq:otherpassword\"/>"; }
};
