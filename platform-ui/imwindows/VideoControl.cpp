#include "VideoControl.h"

#include "VideoCallFrame.h"
#include "bmPhoneControlCenter.h"

namespace {
// Either transport rings the soft phone the same way; the call is answered
// into the window when it rings (at once when it already does).
void AwaitVideoCall(const wxString& peer) {
    VideoCallFrame* frame = VideoCallFrame::Open(peer);
    bmPhoneControlCenter::GetInstance()->AnswerVideoCall(frame->GetLocalWindowId(), frame->GetRemoteWindowId());
}
}  // namespace

void VideoControl::OnSelectP2PAudio(const wxString& peer) {
    AwaitVideoCall(peer);
}

void VideoControl::OnSelectSoftAudio(const wxString& peer) {
    AwaitVideoCall(peer);
}
