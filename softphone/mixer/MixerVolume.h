#pragma once
// The system's speaker (master output) and microphone recording volumes, as
// a volume from 0 to a scale, through the ALSA simple mixer.
#include <string>
#include <vector>

/// Reads and sets mixer volumes; one instance, owned by the phone control centre.
class MixerVolume {
public:
    /// GetVolume's answer when no volume could be had.
    static constexpr int kNoVolume = 5000;
    /// Line types: 0 (and any unknown value) the master output, 1 the
    /// wave-out source, 2 the synthesizer, 3 the microphone.
    enum LineType { kSpeakers = 0, kWaveOut = 1, kSynthesizer = 2, kMicrophone = 3 };

    explicit MixerVolume(int scale = 100);
    /// Looks only at the named mixer devices ("hw:0", ...) instead of every card.
    MixerVolume(int scale, std::vector<std::string> devices);
    virtual ~MixerVolume() = default;

    /// The volume scaled to 0..scale, or kNoVolume. For the microphone, the
    /// recording level itself stands in when no card has a microphone control.
    int GetVolume(int type) const;
    /// Sets the volume (clamped to 0..scale); true when a control was set.
    bool SetVolume(int type, int volume);

    int GetScale() const { return m_scale; }

    /// volume x (maximum - minimum) / scale above the minimum, integer division.
    static long ScaleToControl(int volume, long minimum, long maximum, int scale);
    /// (value - minimum) x scale / (maximum - minimum), integer division;
    /// kNoVolume for an empty range.
    static int ScaleFromControl(long value, long minimum, long maximum, int scale);

private:
    std::vector<std::string> Devices() const;

    int m_scale;
    std::vector<std::string> m_devices;  // empty: every sound card
};
