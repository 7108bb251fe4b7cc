/*
 * Defines the picture command event and recognises its bodies by case-sensitive prefix, trailing
 * space included.
 */
#include "PictureControlEvent.h"

wxDEFINE_EVENT(jabEVT_JABBER_PICCTRL, PictureControlEvent);

namespace chatkernel {
bool IsPictureControlBody(const wxString& body) {
    return body.StartsWith("msgctrl:getpic ") || body.StartsWith("msgctrl:picdata ");
}
}  // namespace chatkernel
