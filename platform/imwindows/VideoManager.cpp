#include "VideoManager.h"

#include "Journal.h"

// Seams: the softphone's peer video carries the voice; until it does, each
// request is recorded.
void VideoManager::SendAudioP2P(const wxString& peer) {
    talvix::JournalNote(std::string("VideoManager::SendAudioP2P ") + peer.utf8_str().data());
}

void VideoManager::SendAudioSoft(const wxString& peer) {
    talvix::JournalNote(std::string("VideoManager::SendAudioSoft ") + peer.utf8_str().data());
}
