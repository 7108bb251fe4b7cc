#include "MessageVideoTip.h"

#include <wx/intl.h>

// Like every tip it is a top-level window of its own near the tray (the
// tips' manager places and frees them), so the parent is not kept.
MessageVideoTip::MessageVideoTip(wxWindow*) : qTipFrmBase(_("Video room"), wxEmptyString, 0) {}

void MessageVideoTip::SetVideoData(const VideoParseIQ& video) {
    m_video = video;
    SetTipText(TextOf(video));
}

wxString MessageVideoTip::TextOf(const VideoParseIQ& video) {
    const wxString name = video.GetName().empty() ? video.GetRoom() : video.GetName();
    return wxString::Format(_("%s created the video room \"%s\" (%s)."), video.GetCreator(), name, video.GetAddress());
}
