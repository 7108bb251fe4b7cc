// Peer-video signalling: indicators now, the module and stream later.
#include "VideoSignalling.h"

#include <atomic>

namespace {
std::atomic<int> g_callMediaType{0};
std::atomic<int> g_videoCallIndicator{0};
std::atomic<int> g_videoReady{0};
} // namespace

void SetCallMediaType(int type)
{
    g_callMediaType = type;
    if (type == CALLTYPE_P2P_VIDEO || type == CALLTYPE_VIDEO_OTHER) {
        g_videoCallIndicator = 1;
    } else {
        g_videoCallIndicator = 0;
        g_videoReady = 0;
    }
}

int GetCallMediaType()
{
    return g_callMediaType;
}

void SetVideoCallIndicator(int value)
{
    g_videoCallIndicator = value;
}

int GetVideoCallIndicator()
{
    return g_videoCallIndicator;
}

bool StartVideoModule()
{
    // Seam: video transports, the "video" module and its mutex come with
    // the peer-video signalling.
    return true;
}

void StartVideoStream(int /*callId*/)
{
    // Seam: the peer video stream comes with the peer-video signalling.
}

void DestroyVideoMutex()
{
    // Seam: the video mutex comes with the video stream.
}
