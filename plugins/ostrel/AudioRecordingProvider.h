#pragma once
// The provider of the server's call-recording reports.
#include "IQProvider.h"

/// Each `x` whose first element is `success` or `error` runs the hook
/// "audiorecording": IParam 1 or 0, StrParam the element's text, ArrParam its
/// caller and called attributes ("" when missing).
class AudioRecordingProvider : public IQProvider {
public:
    AudioRecordingProvider() = default;
    AudioRecordingProvider(const AudioRecordingProvider& other) = default;
    AudioRecordingProvider& operator=(const AudioRecordingProvider& other) = default;

    Packet_Iq* ParseIQ(Packet_Iq* packet) override;
    bool DoWithIQ(Packet_Iq*) override { return true; }

private:
    wxDECLARE_DYNAMIC_CLASS(AudioRecordingProvider);
};
