// The be* functions over libmp3lame: one lame_global_flags per stream.
#include "LameEnc.h"

#include <lame/lame.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace {

// Interleaved stereo in, so a chunk of 1152 frames is 2304 samples.
constexpr uint32_t kFramesPerChunk = 1152;

// Held around each lookup, insert and erase on Streams(), the one record of which handles are
// open.
std::mutex g_streamsMutex;
std::set<lame_global_flags*>& Streams()
{
    static std::set<lame_global_flags*> streams;
    return streams;
}

// A handle is the lame_global_flags pointer as an integer, so it is looked up before anything
// dereferences it, and a value that is not in the set gives null. The lock covers the lookup only:
// the caller keeps an encode and a close of the same stream apart.
lame_global_flags* Known(BeStream stream)
{
    auto* flags = reinterpret_cast<lame_global_flags*>(stream);
    std::lock_guard<std::mutex> lock(g_streamsMutex);
    return Streams().count(flags) ? flags : nullptr;
}

// A value outside the listed modes becomes STEREO, which agrees with beInitStream counting two
// channels for anything but mono.
MPEG_mode ModeOf(int32_t mode)
{
    switch (mode) {
    case BE_MP3_MODE_JSTEREO:
        return JOINT_STEREO;
    case BE_MP3_MODE_DUALCHANNEL:
        return DUAL_CHANNEL;
    case BE_MP3_MODE_MONO:
        return MONO;
    default:
        return STEREO;
    }
}

}  // namespace

extern "C" uint32_t beInitStream(const BeConfig* config, uint32_t* samplesPerChunk, uint32_t* outputBufferSize,
                                 BeStream* stream)
{
    if (!config || !samplesPerChunk || !outputBufferSize || !stream)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    // Kind and size must both match before the settings are read, since their offsets hold only
    // for this 331-byte layout.
    if (config->configKind != BE_CONFIG_LAME || config->structSize != BE_CONFIG_SIZE)
        return BE_ERR_INVALID_FORMAT;
    lame_global_flags* flags = lame_init();
    if (!flags)
        return BE_ERR_NO_MORE_HANDLES;
    // The count also sizes the chunk reported below: 1152 samples for mono, 1152 x 2 = 2304 for
    // the other modes.
    const int channels = config->mode == BE_MP3_MODE_MONO ? 1 : 2;
    lame_set_num_channels(flags, channels);
    lame_set_in_samplerate(flags, static_cast<int>(config->sampleRate));
    if (config->reSampleRate)
        lame_set_out_samplerate(flags, static_cast<int>(config->reSampleRate));
    lame_set_mode(flags, ModeOf(config->mode));
    lame_set_brate(flags, static_cast<int>(config->bitrate));
    lame_set_VBR(flags, config->enableVbr ? vbr_default : vbr_off);
    lame_set_extension(flags, config->privateBit ? 1 : 0);
    lame_set_copyright(flags, config->copyrightBit ? 1 : 0);
    lame_set_original(flags, config->originalBit ? 1 : 0);
    lame_set_error_protection(flags, config->crc ? 1 : 0);
    lame_set_disable_reservoir(flags, config->noReservoir ? 1 : 0);
    lame_set_strict_ISO(flags, config->strictIso ? 1 : 0);
    lame_set_bWriteVbrTag(flags, config->writeVbrHeader ? 1 : 0);
    lame_set_emphasis(flags, static_cast<int>(config->emphasis));
    // lame_init_params works from the settings made above, so it comes after the last setter and
    // before any encoding. On failure the flags are not in Streams() yet, and closing them is all
    // the cleanup needed.
    if (lame_init_params(flags) < 0) {
        lame_close(flags);
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    {
        std::lock_guard<std::mutex> lock(g_streamsMutex);
        Streams().insert(flags);
    }
    *samplesPerChunk = kFramesPerChunk * static_cast<uint32_t>(channels);
    // The encoder's own bound for one chunk: 1.25 x samples + 7200.
    *outputBufferSize = kFramesPerChunk * 5 / 4 + 7200;
    *stream = reinterpret_cast<BeStream>(flags);
    return BE_ERR_SUCCESSFUL;
}

extern "C" uint32_t beEncodeChunk(BeStream stream, uint32_t sampleCount, const int16_t* samples, uint8_t* output,
                                  uint32_t* outputLength)
{
    lame_global_flags* flags = Known(stream);
    if (!flags)
        return BE_ERR_INVALID_HANDLE;
    if (!output || !outputLength || (sampleCount && !samples))
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    // The count covers both channels: 2304 stereo samples are 1152 frames, and the division drops
    // an odd last sample.
    const int channels = lame_get_num_channels(flags);
    const int frames = static_cast<int>(sampleCount / static_cast<uint32_t>(channels));
    // Any sample count: the output bound follows it, so callers size the
    // buffer from the count they pass (a whole recorder buffer at once).
    const size_t bound = static_cast<size_t>(frames) * 5 / 4 + 7200;
    // LAME takes the buffer size as an int. The caller's real size is not passed in, so the output
    // must hold the whole bound: 44100 frames need 55125 + 7200 = 62325 bytes.
    if (bound > INT_MAX)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    const int n = channels == 2
                      ? lame_encode_buffer_interleaved(flags, const_cast<short*>(samples), frames, output,
                                                       static_cast<int>(bound))
                      : lame_encode_buffer(flags, samples, samples, frames, output, static_cast<int>(bound));
    // Zero is a normal result, as LAME may hold samples back until it can fill a frame. Of the
    // negative codes only -1 means a short buffer.
    if (n < 0) {
        *outputLength = 0;
        return n == -1 ? BE_ERR_BUFFER_TOO_SMALL : BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    *outputLength = static_cast<uint32_t>(n);
    return BE_ERR_SUCCESSFUL;
}

extern "C" uint32_t beDeinitStream(BeStream stream, uint8_t* output, uint32_t* outputLength)
{
    lame_global_flags* flags = Known(stream);
    if (!flags)
        return BE_ERR_INVALID_HANDLE;
    if (!output || !outputLength)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    // Writes out what LAME still holds, up to 7200 bytes; a buffer of the size beInitStream
    // reports, 1152 x 5 / 4 + 7200 = 8640, has room for it. The handle stays registered, so the
    // stream still has to be closed.
    const int n = lame_encode_flush(flags, output, 7200);
    *outputLength = n > 0 ? static_cast<uint32_t>(n) : 0;
    return n < 0 ? BE_ERR_BUFFER_TOO_SMALL : BE_ERR_SUCCESSFUL;
}

extern "C" uint32_t beCloseStream(BeStream stream)
{
    lame_global_flags* flags = Known(stream);
    if (!flags)
        return BE_ERR_INVALID_HANDLE;
    {
        // Unregistered before lame_close frees the flags, so a later lookup does not hand out the
        // freed pointer.
        std::lock_guard<std::mutex> lock(g_streamsMutex);
        Streams().erase(flags);
    }
    lame_close(flags);
    return BE_ERR_SUCCESSFUL;
}

extern "C" void beVersion(BeVersion* version)
{
    if (!version)
        return;
    std::memset(version, 0, sizeof(*version));
    version->dllMajor = 1;
    version->dllMinor = 0;
    const char* engine = get_lame_short_version();
    unsigned major = 0, minor = 0;
    // A version text of "3.100" gives 3 and 100; text without two numbers leaves both fields at
    // the zero set above.
    if (engine && std::sscanf(engine, "%u.%u", &major, &minor) == 2) {
        version->engineMajor = static_cast<uint8_t>(major);
        version->engineMinor = static_cast<uint8_t>(minor);
    }
}

extern "C" uint32_t beWriteVBRHeader(const char*)
{
    return BE_ERR_SUCCESSFUL;  // constant bit rate only: no header to write
}

extern "C" uint32_t beWriteInfoTag(BeStream stream, const char*)
{
    // Ends the stream as beCloseStream does and ignores the path, so a caller uses one or the
    // other on a handle, not both.
    return beCloseStream(stream);
}
