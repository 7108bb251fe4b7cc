#pragma once
// The deployment's voice configuration: where the soft phone registers.
#include <wx/string.h>

class wxXml2Node;

/// The registrar of the soft phone and the SIP password of the signed-in
/// user. The password stays in memory only: never logged, shown or stored.
struct VoiceConfig {
    wxString host;      // registrar host name or address; empty: no phone
    int port = 5060;    // registrar port
    wxString password;  // SIP password of the own VoIP number

    bool IsConfigured() const { return !host.empty(); }

    /// Reads a <voice registrar="" port="" password=""/> element. False, with
    /// `*error` naming the fault (never the password), when a value is out of
    /// range or holds characters the softphone's account text cannot carry.
    static bool FromElement(const wxXml2Node& voice, VoiceConfig* config, wxString* error);
};
