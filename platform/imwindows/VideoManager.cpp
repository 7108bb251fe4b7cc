/*
 * Starts a video call in one of two ways, both through PlaceVideoCall: SendAudioP2P passes the
 * host taken from the peer's address, SendAudioSoft passes none.
 */
#include "VideoManager.h"

#include "VideoCallFrame.h"
#include "bmPhoneControlCenter.h"

namespace {
// The window has to be opened before the call, which needs the ids of its local and remote picture
// areas.
void PlaceVideoCall(const wxString& peer, const wxString& number, const wxString& host) {
    VideoCallFrame* frame = VideoCallFrame::Open(peer);
    if (!bmPhoneControlCenter::GetInstance()->MakeVideoCall(number, host, frame->GetLocalWindowId(),
                                                            frame->GetRemoteWindowId()))
        frame->HangUp();  // refused (another call, no number): no window stays
}
}  // namespace

wxString VideoManager::HostOf(const wxString& address) {
    const int colon = address.Find(':', true);
    if (colon == wxNOT_FOUND || address.Find(':') != colon) return address;  // no port (or an IPv6 text)
    return address.Left(static_cast<size_t>(colon));
}

void VideoManager::SendAudioP2P(const wxString& peer, const wxString& number, const wxString& address) {
    PlaceVideoCall(peer, number, HostOf(address));
}

void VideoManager::SendAudioSoft(const wxString& peer, const wxString& number) {
    PlaceVideoCall(peer, number, wxEmptyString);
}
