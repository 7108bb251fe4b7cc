#pragma once
// Base of every IQ reply handler.
#include <wx/object.h>

class Packet_Iq;

/// The IM core hands each incoming IQ to the provider registered for the
/// namespace of its payload: ParseIQ, then DoWithIQ. Providers are wx dynamic
/// classes, made by the core through their class information.
class IQProvider : public wxObject {
public:
    IQProvider() = default;
    IQProvider(const IQProvider& other) : wxObject(other) {}
    IQProvider& operator=(const IQProvider& other) {
        wxObject::operator=(other);
        return *this;
    }

    /// Reads the received packet (owned by the core for the call); answers
    /// null or a packet handed to the core. The base answers null.
    virtual Packet_Iq* ParseIQ(Packet_Iq* packet) { return nullptr; }
    /// Answers true when the reply is consumed. The base answers false.
    virtual bool DoWithIQ(Packet_Iq* packet) { return false; }

private:
    wxDECLARE_DYNAMIC_CLASS(IQProvider);
};
