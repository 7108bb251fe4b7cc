#pragma once
// The answering side of a video call: the peer chose how the call comes.
#include <wx/string.h>

/// Opens the video call window and answers the coming call into it.
class VideoControl {
public:
    /// The peer calls peer to peer.
    static void OnSelectP2PAudio(const wxString& peer);
    /// The peer calls through the soft phone.
    static void OnSelectSoftAudio(const wxString& peer);
};
