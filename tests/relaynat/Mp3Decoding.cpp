/*
 * Turns MP3 bytes held in memory into samples and judges them. The whole input is fed to libmpg123
 * at once and decoded frame by frame, keeping the first frame's header and the left channel. The
 * other two functions check that header and the strength of one tone in such samples.
 */
#include "Mp3Decoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

DecodedMp3 DecodeMp3(const std::vector<uint8_t>& mp3)
{
    DecodedMp3 result;
    mpg123_init();
    int error = 0;
    std::unique_ptr<mpg123_handle, decltype(&mpg123_delete)> decoder(mpg123_new(nullptr, &error), &mpg123_delete);
    if (!decoder || mpg123_open_feed(decoder.get()) != MPG123_OK ||
        mpg123_feed(decoder.get(), mp3.data(), mp3.size()) != MPG123_OK)
        return result;
    for (;;) {
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int rc = mpg123_decode_frame(decoder.get(), &frameNumber, &audio, &bytes);
        // A format notice carries no audio, so decoding goes on.
        if (rc == MPG123_NEW_FORMAT)
            continue;
        // Running out of input also ends here, and the samples gathered so far are kept.
        if (rc != MPG123_OK)
            break;
        if (!result.decoded) {
            if (mpg123_info(decoder.get(), &result.firstFrame) != MPG123_OK)
                break;
            result.decoded = true;
        }
        const auto* samples = reinterpret_cast<const int16_t*>(audio);
        // Samples are interleaved 16-bit pairs, so every second one is left: 4608 bytes give 1152.
        for (size_t i = 0; i + 1 < bytes / 2; i += 2)
            result.left.push_back(samples[i]);
    }
    return result;
}

double RelativePower(const std::vector<double>& samples, double frequency, double rate)
{
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0, energy = 0;
    for (double x : samples) {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
        energy += x * x;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A steady sine at the frequency gives about 1; silence gives 0 instead of dividing by zero.
    return energy > 0 ? power / (energy * samples.size() / 2) : 0;
}

void ExpectRecorderFrameFormat(const mpg123_frameinfo& info)
{
    EXPECT_EQ(info.version, MPG123_1_0);
    EXPECT_EQ(info.layer, 3);
    EXPECT_EQ(info.rate, 32000);
    EXPECT_EQ(info.bitrate, 32);
    EXPECT_EQ(info.mode, MPG123_M_JOINT);
    EXPECT_EQ(info.flags & (MPG123_PRIVATE | MPG123_COPYRIGHT | MPG123_ORIGINAL),
              MPG123_PRIVATE | MPG123_COPYRIGHT | MPG123_ORIGINAL);
}
