// Tone generator: cadenced dual tones for ring and ring-back.
#include "ToneGenerator.h"

#include <cmath>

namespace sipua {

// Synthesises ring and ring-back frames from a list of bursts. The constructor adds the bursts up
// to one cycle in samples; GetFrame looks up the burst for each sample and keeps its place in
// m_pos, so a tone runs on across frames.
ToneGenerator::ToneGenerator(std::vector<ToneBurst> bursts) : m_bursts(std::move(bursts))
{
    for (const auto& b : m_bursts)
        m_cycleSamples += static_cast<size_t>(b.onMs + b.offMs) * kBridgeRate / 1000;
}

std::vector<ToneBurst> ToneGenerator::Ringback()
{
    return {{440, 480, 2000, 4000}};
}

std::vector<ToneBurst> ToneGenerator::Ring()
{
    return {{800, 640, 200, 100}, {800, 640, 200, 100}, {800, 640, 200, 3000}};
}

bool ToneGenerator::GetFrame(int16_t* out)
{
    // No bursts, or only empty ones: the modulo below would divide by zero.
    if (m_cycleSamples == 0)
        return false;
    bool any = false;
    for (size_t i = 0; i < kFrameSamples; ++i) {
        // Position within the burst being looked at. In Ring(), 650 ms loses 300 twice and lands
        // 50 ms into the third burst.
        size_t p = m_pos;
        int16_t v = 0;
        for (const auto& b : m_bursts) {
            const size_t on = static_cast<size_t>(b.onMs) * kBridgeRate / 1000;
            const size_t off = static_cast<size_t>(b.offMs) * kBridgeRate / 1000;
            if (p < on) {
                const double t = static_cast<double>(p) / kBridgeRate;
                // Two sines of 4000 peak at 8000, well inside int16_t.
                v = static_cast<int16_t>(4000.0 * (std::sin(2 * M_PI * b.freq1 * t) + std::sin(2 * M_PI * b.freq2 * t)));
                any = true;
                break;
            }
            if (p < on + off)
                break;
            p -= on + off;
        }
        out[i] = v;
        m_pos = (m_pos + 1) % m_cycleSamples;
    }
    return any;
}

} // namespace sipua
