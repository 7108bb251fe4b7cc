/*
 * Places an outgoing video call and shows its window. The window is opened first because the
 * request carries the ids of its picture panels, and it is taken down again on refusal. The two
 * public ways in differ only in the host: an empty one means no direct peer address.
 */
#include "VideoManager.h"

#include "VideoCallFrame.h"
#include "bmPhoneControlCenter.h"

namespace {
bool PlaceVideoCall(const wxString& peer, const wxString& number, const wxString& host) {
    VideoCallFrame* frame = VideoCallFrame::Open(peer);
    if (bmPhoneControlCenter::GetInstance()->MakeVideoCall(number, host, frame->GetLocalWindowId(),
                                                           frame->GetRemoteWindowId()))
        return true;
    frame->HangUp();  // refused (another call, no number): no window stays
    return false;
}
}  // namespace

wxString VideoManager::HostOf(const wxString& address) {
    // Searches from the end: "host:5060" gives 4 and Left(4) keeps "host"; in "a:b:c" the first
    // and last colon differ, so it stays whole.
    const int colon = address.Find(':', true);
    if (colon == wxNOT_FOUND || address.Find(':') != colon) return address;  // no port (or an IPv6 text)
    return address.Left(static_cast<size_t>(colon));
}

bool VideoManager::SendAudioP2P(const wxString& peer, const wxString& number, const wxString& address) {
    return PlaceVideoCall(peer, number, HostOf(address));
}

bool VideoManager::SendAudioSoft(const wxString& peer, const wxString& number) {
    return PlaceVideoCall(peer, number, wxEmptyString);
}
