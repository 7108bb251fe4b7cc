#pragma once
// MP3 bytes decoded with libmpg123 for the tests, and a Goertzel measure of a tone.
#include <mpg123.h>

#include <cstdint>
#include <vector>

struct DecodedMp3 {
    bool decoded = false;       // at least one frame
    mpg123_frameinfo firstFrame{};
    std::vector<double> left;   // the left channel's samples
};

DecodedMp3 DecodeMp3(const std::vector<uint8_t>& mp3);

/// Goertzel power of `frequency` in mono `samples` at `rate`, relative to the signal's power.
double RelativePower(const std::vector<double>& samples, double frequency, double rate);

/// Checks the frame format the recorder's encoder settings give: MPEG-1
/// Layer III, 32 kHz, 32 kbit/s, joint stereo, private, copyright and original.
void ExpectRecorderFrameFormat(const mpg123_frameinfo& info);
