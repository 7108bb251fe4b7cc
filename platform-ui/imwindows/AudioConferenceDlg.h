#pragma once
// The tip of an audio conference someone else opened.
#include "TopFramePackets.h"
#include "qTipFrmBase.h"

/// Names the conference's creator and offers to join by dialling its room.
class AudioConferenceDlg : public qTipFrmBase {
public:
    AudioConferenceDlg(const AudioData& data, wxWindow* parent, void* manager);
    const AudioData& GetData() const { return m_data; }
    /// Dials the conference room.
    void Join();

private:
    AudioData m_data;  // copied: the notice is gone after its dispatch
};
