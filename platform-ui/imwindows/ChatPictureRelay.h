#pragma once
// Hands the peers' picture-fetch commands to the picture cache.
#include <wx/event.h>

class PictureControlEvent;

/// Listens to the IM core's jabEVT_JABBER_PICCTRL while it lives: a request
/// goes to DaxFaceLoader::SendPic, a chunk to DaxFaceLoader::OnPicCome, each
/// with the sender's full JID.
class ChatPictureRelay : public wxEvtHandler {
public:
    ChatPictureRelay();
    ~ChatPictureRelay() override;

private:
    void OnPictureControl(PictureControlEvent& event);
};
