// Audio codecs: G.711, GSM 06.10 and speex behind one frame interface.
#include "AudioCodec.h"

#include "ReHeaders.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

extern "C" {
#include <gsm.h>
#include <speex/speex.h>
}

namespace sipua {

namespace {

// Wraps G.711, GSM and speex so that the caller sees the same 160-sample frames at 8 kHz whichever
// codec is used. AudioCodec::Create picks the class by name and clock rate. The G.711 classes are
// stateless, while GSM and speex keep separate encoder and decoder states that live as long as the
// object. Encode and Decode answer 0 when they cannot produce a frame.
class PcmuCodec : public AudioCodec {
public:
    size_t Encode(const int16_t* pcm, uint8_t* out, size_t outSize) override
    {
        if (outSize < kFrameSamples)
            return 0;
        for (size_t i = 0; i < kFrameSamples; ++i)
            out[i] = g711_pcm2ulaw(pcm[i]);
        return kFrameSamples;
    }
    size_t Decode(const uint8_t* in, size_t len, int16_t* pcm) override
    {
        // A longer payload is cut to one frame so that it cannot overrun the caller's buffer; a
        // shorter one gives as many samples as it has bytes.
        len = std::min(len, kFrameSamples);
        for (size_t i = 0; i < len; ++i)
            pcm[i] = g711_ulaw2pcm(in[i]);
        return len;
    }
    uint32_t TimestampStep() const override { return kFrameSamples; }
};

// The A-law twin of PcmuCodec: one byte per sample, so a frame is 160 bytes here too.
class PcmaCodec : public AudioCodec {
public:
    size_t Encode(const int16_t* pcm, uint8_t* out, size_t outSize) override
    {
        if (outSize < kFrameSamples)
            return 0;
        for (size_t i = 0; i < kFrameSamples; ++i)
            out[i] = g711_pcm2alaw(pcm[i]);
        return kFrameSamples;
    }
    size_t Decode(const uint8_t* in, size_t len, int16_t* pcm) override
    {
        len = std::min(len, kFrameSamples);
        for (size_t i = 0; i < len; ++i)
            pcm[i] = g711_alaw2pcm(in[i]);
        return len;
    }
    uint32_t TimestampStep() const override { return kFrameSamples; }
};

// GSM predicts from earlier frames, so each direction needs its own state and one object should
// serve a single stream. A frame packs 160 samples into 33 bytes.
class GsmCodec : public AudioCodec {
public:
    GsmCodec() : m_enc(gsm_create()), m_dec(gsm_create()) {}
    ~GsmCodec() override
    {
        if (m_enc)
            gsm_destroy(m_enc);
        if (m_dec)
            gsm_destroy(m_dec);
    }
    size_t Encode(const int16_t* pcm, uint8_t* out, size_t outSize) override
    {
        if (!m_enc || outSize < sizeof(gsm_frame))
            return 0;
        // gsm_encode takes a non-const pointer, so it works on a copy and the caller's samples
        // stay untouched.
        gsm_signal buf[kFrameSamples];
        std::memcpy(buf, pcm, sizeof(buf));
        gsm_encode(m_enc, buf, out);
        return sizeof(gsm_frame);
    }
    size_t Decode(const uint8_t* in, size_t len, int16_t* pcm) override
    {
        // A payload shorter than one GSM frame is rejected; of a longer one only the first frame
        // is decoded.
        if (!m_dec || len < sizeof(gsm_frame))
            return 0;
        gsm_frame frame;
        std::memcpy(frame, in, sizeof(frame));
        if (gsm_decode(m_dec, frame, pcm) < 0)
            return 0;
        return kFrameSamples;
    }
    uint32_t TimestampStep() const override { return kFrameSamples; }

private:
    gsm m_enc;
    gsm m_dec;
};

/// Speex at 8, 16 or 32 kHz; the wide-band modes resample linearly to and
/// from the bridge's 8 kHz.
class SpeexCodec : public AudioCodec {
public:
    explicit SpeexCodec(uint32_t rate)
    {
        const SpeexMode* mode = rate >= 32000 ? speex_lib_get_mode(SPEEX_MODEID_UWB)
            : rate >= 16000                   ? speex_lib_get_mode(SPEEX_MODEID_WB)
                                              : speex_lib_get_mode(SPEEX_MODEID_NB);
        // 1, 2 or 4 for 8000, 16000 or 32000 Hz. The factor sizes m_wide and drives the resampling
        // and the timestamp step.
        m_ratio = rate / kBridgeRate;
        m_enc = speex_encoder_init(mode);
        m_dec = speex_decoder_init(mode);
        int quality = 8;
        if (m_enc)
            speex_encoder_ctl(m_enc, SPEEX_SET_QUALITY, &quality);
        speex_bits_init(&m_encBits);
        speex_bits_init(&m_decBits);
        // 160, 320 or 640 samples, which is the 20 ms frame that the chosen speex mode reads and
        // writes.
        m_wide.resize(kFrameSamples * m_ratio);
    }
    ~SpeexCodec() override
    {
        speex_bits_destroy(&m_encBits);
        speex_bits_destroy(&m_decBits);
        if (m_enc)
            speex_encoder_destroy(m_enc);
        if (m_dec)
            speex_decoder_destroy(m_dec);
    }
    size_t Encode(const int16_t* pcm, uint8_t* out, size_t outSize) override
    {
        if (!m_enc)
            return 0;
        // Linear interpolation up to the codec's clock.
        for (size_t i = 0; i < kFrameSamples; ++i) {
            const int a = pcm[i];
            // The last sample has no successor, so it is held. Elsewhere, with ratio 4, a = 100
            // and b = 200 give 100, 125, 150 and 175.
            const int b = i + 1 < kFrameSamples ? pcm[i + 1] : pcm[i];
            for (unsigned k = 0; k < m_ratio; ++k)
                m_wide[i * m_ratio + k] = static_cast<int16_t>(a + (b - a) * static_cast<int>(k) / static_cast<int>(m_ratio));
        }
        // Without the reset, the bits of the previous frame would be sent again ahead of this one.
        speex_bits_reset(&m_encBits);
        speex_encode_int(m_enc, m_wide.data(), &m_encBits);
        const int n = speex_bits_write(&m_encBits, reinterpret_cast<char*>(out), static_cast<int>(outSize));
        return n > 0 ? static_cast<size_t>(n) : 0;
    }
    size_t Decode(const uint8_t* in, size_t len, int16_t* pcm) override
    {
        if (!m_dec || len == 0)
            return 0;
        speex_bits_read_from(&m_decBits, reinterpret_cast<const char*>(in), static_cast<int>(len));
        if (speex_decode_int(m_dec, &m_decBits, m_wide.data()) != 0)
            return 0;
        // Each output sample is the mean of its group: 100, 125, 150 and 175 sum to 550 and give
        // 137.
        for (size_t i = 0; i < kFrameSamples; ++i) {
            int sum = 0;
            for (unsigned k = 0; k < m_ratio; ++k)
                sum += m_wide[i * m_ratio + k];
            pcm[i] = static_cast<int16_t>(sum / static_cast<int>(m_ratio));
        }
        return kFrameSamples;
    }
    // RTP time runs at the codec's own clock, so 20 ms at 16000 Hz count 320 units although the
    // bridge handles 160 samples.
    uint32_t TimestampStep() const override { return kFrameSamples * m_ratio; }

private:
    unsigned m_ratio = 1;
    void* m_enc = nullptr;
    void* m_dec = nullptr;
    SpeexBits m_encBits;
    SpeexBits m_decBits;
    // Scratch buffer for both Encode and Decode, so the two must not run at the same time on one
    // object.
    std::vector<int16_t> m_wide;
};

} // namespace

// Names match in any letter case. The clock rate matters only for speex, where a rate other than
// the three listed gives null.
std::unique_ptr<AudioCodec> AudioCodec::Create(const std::string& name, uint32_t clockRate)
{
    if (strcasecmp(name.c_str(), "PCMU") == 0)
        return std::make_unique<PcmuCodec>();
    if (strcasecmp(name.c_str(), "PCMA") == 0)
        return std::make_unique<PcmaCodec>();
    if (strcasecmp(name.c_str(), "GSM") == 0)
        return std::make_unique<GsmCodec>();
    if (strcasecmp(name.c_str(), "speex") == 0
        && (clockRate == 8000 || clockRate == 16000 || clockRate == 32000))
        return std::make_unique<SpeexCodec>(clockRate);
    return nullptr;
}

} // namespace sipua
