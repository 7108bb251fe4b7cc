#pragma once
// The voice part of a video call, as the peer chose it.
#include <wx/string.h>

/// Starts the voice part of a video call with `peer`.
class VideoManager {
public:
    /// Peer to peer, through the peer-video library.
    static void SendAudioP2P(const wxString& peer);
    /// Through the soft phone.
    static void SendAudioSoft(const wxString& peer);
};
