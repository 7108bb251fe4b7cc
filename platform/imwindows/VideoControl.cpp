#include "VideoControl.h"

#include "Journal.h"

// Seams: the softphone's peer video switches the transport; until it does,
// each choice is recorded.
void VideoControl::OnSelectP2PAudio(const wxString& peer) {
    talvix::JournalNote(std::string("VideoControl::OnSelectP2PAudio ") + peer.utf8_str().data());
}

void VideoControl::OnSelectSoftAudio(const wxString& peer) {
    talvix::JournalNote(std::string("VideoControl::OnSelectSoftAudio ") + peer.utf8_str().data());
}
