#pragma once
// The caller's side of a video call, once the peer's video request came.
#include <wx/string.h>

/// Opens the video call window and places the call through the soft phone.
class VideoManager {
public:
    /// Peer to peer: the call goes straight to the peer's address.
    /// Both: false (no window stays) when the soft phone refuses the call.
    static bool SendAudioP2P(const wxString& peer, const wxString& number, const wxString& address);
    /// Through the soft phone's registrar, to the peer's VoIP number.
    static bool SendAudioSoft(const wxString& peer, const wxString& number);
    /// The host part of "host:port" (a peer's address as its video request gives it).
    static wxString HostOf(const wxString& address);
};
