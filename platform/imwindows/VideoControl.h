#pragma once
// The video window's reaction to the peer's choice of voice transport.
#include <wx/string.h>

class VideoControl {
public:
    static void OnSelectP2PAudio(const wxString& peer);
    static void OnSelectSoftAudio(const wxString& peer);
};
