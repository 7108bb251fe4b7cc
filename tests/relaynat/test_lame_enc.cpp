// The encoder library as the recorder sets it up: 44.1 kHz stereo in, MPEG-1
// Layer III at 32 kHz and 32 kbit/s out, joint stereo, private, copyright and
// original bits; decoded again with libmpg123.
#include "LameEnc.h"
#include "Mp3Decoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

BeConfig RecorderConfig()
{
    BeConfig config;
    std::memset(&config, 0, sizeof(config));
    config.configKind = BE_CONFIG_LAME;
    config.structVersion = 1;
    config.structSize = BE_CONFIG_SIZE;
    config.sampleRate = 44100;
    config.reSampleRate = 32000;
    config.mode = BE_MP3_MODE_JSTEREO;
    config.bitrate = 32;
    config.preset = 12;
    config.privateBit = 1;
    config.copyrightBit = 1;
    config.originalBit = 1;
    config.noReservoir = 1;
    return config;
}

TEST(LameEnc, RecorderSettingsGiveTheStreamTheyAskFor)
{
    const BeConfig config = RecorderConfig();
    uint32_t samplesPerChunk = 0, outputSize = 0;
    BeStream stream = 0;
    ASSERT_EQ(beInitStream(&config, &samplesPerChunk, &outputSize, &stream), BE_ERR_SUCCESSFUL);
    EXPECT_EQ(samplesPerChunk, 2304u);

    // Two seconds of a 1 kHz tone, encoded a recorder buffer (88200 samples) at a time.
    const int seconds = 2;
    std::vector<int16_t> pcm(44100 * 2 * seconds);
    for (size_t i = 0; i < pcm.size() / 2; ++i)
        pcm[2 * i] = pcm[2 * i + 1] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000 * i / 44100.0));
    std::vector<uint8_t> mp3;
    std::vector<uint8_t> out(44100 * 5 / 4 + 7200);
    for (size_t at = 0; at < pcm.size(); at += 88200) {
        uint32_t length = 0;
        ASSERT_EQ(beEncodeChunk(stream, 88200, pcm.data() + at, out.data(), &length), BE_ERR_SUCCESSFUL);
        mp3.insert(mp3.end(), out.begin(), out.begin() + length);
    }
    const size_t beforeFlush = mp3.size();
    uint32_t length = 0;
    ASSERT_EQ(beDeinitStream(stream, out.data(), &length), BE_ERR_SUCCESSFUL);
    EXPECT_GT(length, 0u);  // the encoder's flushed frames end the stream
    mp3.insert(mp3.end(), out.begin(), out.begin() + length);
    EXPECT_GT(mp3.size(), beforeFlush);
    EXPECT_EQ(beCloseStream(stream), BE_ERR_SUCCESSFUL);
    EXPECT_EQ(beCloseStream(stream), BE_ERR_INVALID_HANDLE);

    // 32 kbit/s for two seconds: 8000 bytes, give or take a frame and the flush.
    EXPECT_NEAR(static_cast<double>(mp3.size()), 8000, 600);

    const DecodedMp3 decodedMp3 = DecodeMp3(mp3);
    ASSERT_TRUE(decodedMp3.decoded);
    const mpg123_frameinfo& info = decodedMp3.firstFrame;
    ExpectRecorderFrameFormat(info);
    const std::vector<double>& left = decodedMp3.left;
    // The length at 32 kHz: two seconds, plus the encoder's delay and padding.
    EXPECT_NEAR(static_cast<double>(left.size()), 32000.0 * seconds, 3000);
    // The tone is there, and a frequency that was not played is not.
    EXPECT_GT(RelativePower(left, 1000, 32000), 0.5);
    EXPECT_LT(RelativePower(left, 3000, 32000), 0.05);
}

TEST(LameEnc, RefusesWhatItCannotUse)
{
    BeConfig config = RecorderConfig();
    uint32_t samples = 0, size = 0;
    BeStream stream = 0;
    config.configKind = 0;  // the old MP3 kind: not this layout
    EXPECT_EQ(beInitStream(&config, &samples, &size, &stream), BE_ERR_INVALID_FORMAT);
    uint8_t out[16];
    uint32_t length = 0;
    EXPECT_EQ(beEncodeChunk(12345, 0, nullptr, out, &length), BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(beDeinitStream(12345, out, &length), BE_ERR_INVALID_HANDLE);
}

}  // namespace
