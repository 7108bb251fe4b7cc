#pragma once
/// Dual-frequency tone with an on/off cadence, as a bridge port.

#include "MediaPort.h"

#include <vector>

namespace sipua {

/// One burst of a tone: two frequencies, then on and off durations.
struct ToneBurst {
    int freq1 = 0;
    int freq2 = 0;
    int onMs = 0;
    int offMs = 0;
};

/// Plays its bursts in a loop whenever the bridge asks for a frame.
class ToneGenerator : public MediaPort {
public:
    explicit ToneGenerator(std::vector<ToneBurst> bursts);

    /// The ring-back tone: 440 + 480 Hz, 2 s on, 4 s off.
    static std::vector<ToneBurst> Ringback();
    /// The ring tone: 800 + 640 Hz, three 200 ms bursts 100 ms apart, then 3 s off.
    static std::vector<ToneBurst> Ring();

    bool GetFrame(int16_t* out) override;
    void PutFrame(const int16_t*) override {}

private:
    std::vector<ToneBurst> m_bursts;
    size_t m_cycleSamples = 0;
    size_t m_pos = 0;
};

} // namespace sipua
