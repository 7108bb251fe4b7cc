#pragma once
// The tip that tells the user a video room was created for them.
#include "VideoParseIQ.h"
#include "qTipFrmBase.h"

/// Names the room, its creator and where it runs; stays until closed.
class MessageVideoTip : public qTipFrmBase {
public:
    explicit MessageVideoTip(wxWindow* parent);
    /// What the tip says of `video`.
    static wxString TextOf(const VideoParseIQ& video);
    void SetVideoData(const VideoParseIQ& video);
    const VideoParseIQ& GetVideoData() const { return m_video; }

private:
    VideoParseIQ m_video;
};
