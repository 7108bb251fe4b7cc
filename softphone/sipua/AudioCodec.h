#pragma once
/// Audio codecs of the calls: G.711 from librem, GSM, speex; 8 kHz frames in and out.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sipua {

/// Samples per 20 ms frame at the bridge's clock (8000 Hz).
constexpr size_t kFrameSamples = 160;
constexpr uint32_t kBridgeRate = 8000;

/// Encodes and decodes one 20 ms frame of one codec. The bridge runs at
/// 8000 Hz; wide-band codecs resample inside.
class AudioCodec {
public:
    virtual ~AudioCodec() = default;
    /// Encodes kFrameSamples samples; answers the payload length (0 on error).
    virtual size_t Encode(const int16_t* pcm, uint8_t* out, size_t outSize) = 0;
    /// Decodes one payload into at most kFrameSamples samples; answers the count.
    virtual size_t Decode(const uint8_t* in, size_t len, int16_t* pcm) = 0;
    /// RTP timestamp units per frame.
    virtual uint32_t TimestampStep() const = 0;

    /// A codec by name ("PCMU", "PCMA", "GSM", "speex") and clock rate; null
    /// when this build has none.
    static std::unique_ptr<AudioCodec> Create(const std::string& name, uint32_t clockRate);
};

} // namespace sipua
