#pragma once
// The encoder-library interface the sound recorder calls: a 331-byte
// configuration record and the be* functions, over libmp3lame.
#include <cstddef>
#include <cstdint>

extern "C" {

/// Results of the be* functions.
enum : uint32_t {
    BE_ERR_SUCCESSFUL = 0,
    BE_ERR_INVALID_FORMAT = 1,
    BE_ERR_INVALID_FORMAT_PARAMETERS = 2,
    BE_ERR_NO_MORE_HANDLES = 3,
    BE_ERR_INVALID_HANDLE = 4,
    BE_ERR_BUFFER_TOO_SMALL = 5,
};

/// Configuration kind of the LAME layout.
constexpr uint32_t BE_CONFIG_LAME = 256;
constexpr uint32_t BE_CONFIG_SIZE = 331;

enum : int32_t { BE_MP3_MODE_STEREO = 0, BE_MP3_MODE_JSTEREO = 1, BE_MP3_MODE_DUALCHANNEL = 2, BE_MP3_MODE_MONO = 3 };

#pragma pack(push, 1)
/// The configuration record, little-endian 32-bit fields at fixed offsets;
/// what follows `quality` is reserved and zero.
struct BeConfig {
    uint32_t configKind;      // 0
    uint32_t structVersion;   // 4
    uint32_t structSize;      // 8
    uint32_t sampleRate;      // 12: input
    uint32_t reSampleRate;    // 16: output, 0 as input
    int32_t mode;             // 20
    uint32_t bitrate;         // 24: kbit/s
    uint32_t maxBitrate;      // 28
    int32_t preset;           // 32
    uint32_t mpegVersion;     // 36
    uint32_t psyModel;        // 40
    uint32_t emphasis;        // 44
    int32_t privateBit;       // 48
    int32_t crc;              // 52
    int32_t copyrightBit;     // 56
    int32_t originalBit;      // 60
    int32_t writeVbrHeader;   // 64
    int32_t enableVbr;        // 68
    int32_t vbrQuality;       // 72
    uint32_t vbrAbrBps;       // 76
    int32_t vbrMethod;        // 80
    int32_t noReservoir;      // 84
    int32_t strictIso;        // 88
    uint16_t quality;         // 92
    uint8_t reserved[BE_CONFIG_SIZE - 94];
};
#pragma pack(pop)
static_assert(sizeof(BeConfig) == BE_CONFIG_SIZE, "the record's published size");

/// Version numbers of the encoder (filled by beVersion).
struct BeVersion {
    uint8_t dllMajor, dllMinor, engineMajor, engineMinor;
    uint8_t day, month;
    uint16_t year;
    char homepage[129];
    uint8_t alphaLevel, betaLevel, mmxEnabled;
    uint8_t reserved[125];
};

typedef uintptr_t BeStream;

uint32_t beInitStream(const BeConfig* config, uint32_t* samplesPerChunk, uint32_t* outputBufferSize, BeStream* stream);
uint32_t beEncodeChunk(BeStream stream, uint32_t sampleCount, const int16_t* samples, uint8_t* output,
                       uint32_t* outputLength);
uint32_t beDeinitStream(BeStream stream, uint8_t* output, uint32_t* outputLength);
uint32_t beCloseStream(BeStream stream);
void beVersion(BeVersion* version);
uint32_t beWriteVBRHeader(const char* mp3Path);
uint32_t beWriteInfoTag(BeStream stream, const char* mp3Path);
}
