/*
 * Sorts picture-control events by the prefix of their body, subscribed for as long as the relay
 * object exists.
 */
#include "ChatPictureRelay.h"

#include "DaxFaceLoader.h"
#include "DaxJabberEventCenter.h"
#include "PicWire.h"
#include "PictureControlEvent.h"

ChatPictureRelay::ChatPictureRelay() {
    Bind(jabEVT_JABBER_PICCTRL, &ChatPictureRelay::OnPictureControl, this);
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_PICCTRL, "ChatPictureRelay", "picture control");
}

// Undoes the constructor's Register, so the event center is not left pointing at a destroyed
// handler.
ChatPictureRelay::~ChatPictureRelay() {
    DaxJabberEventCenter::GetInstance()->UnRegister(this, jabEVT_JABBER_PICCTRL);
}

void ChatPictureRelay::OnPictureControl(PictureControlEvent& event) {
    const wxString& body = event.GetBody();
    wxString rest;
    // StartsWith puts what follows the prefix into rest; a body with neither prefix is ignored.
    if (body.StartsWith(picwire::kGetPicPrefix, &rest))
        DaxFaceLoader::GetInstance()->SendPic(rest, event.GetSender());
    else if (body.StartsWith(picwire::kPicDataPrefix, &rest))
        DaxFaceLoader::GetInstance()->OnPicCome(rest, event.GetSender());
}
