#pragma once
// Stand-in camera for the video tests: I420 test pictures whose planes all
// differ (a swapped plane or a wrong stride shows), and the PSNR of a
// decoded YUY2 picture against its source.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace videotest {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

/// Picture `n` of a moving pattern: a luma ramp with a sliding bright box,
/// U rising left to right, V rising top to bottom.
inline std::vector<uint8_t> PatternI420(int n, int width = kWidth, int height = kHeight)
{
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3 / 2);
    uint8_t* y = out.data();
    uint8_t* u = y + width * height;
    uint8_t* v = u + (width / 2) * (height / 2);
    const int boxX = (n * 4) % (width - 48);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const bool box = c >= boxX && c < boxX + 48 && r >= 96 && r < 144;
            y[r * width + c] = static_cast<uint8_t>(box ? 235 : 16 + (c + r) * 160 / (width + height));
        }
    for (int r = 0; r < height / 2; ++r)
        for (int c = 0; c < width / 2; ++c) {
            u[r * (width / 2) + c] = static_cast<uint8_t>(40 + c * 170 / (width / 2));
            v[r * (width / 2) + c] = static_cast<uint8_t>(200 - r * 150 / (height / 2));
        }
    return out;
}

/// The YUY2 picture a perfect codec would give for an I420 source.
inline std::vector<uint8_t> ToYuy2(const std::vector<uint8_t>& i420, int width = kWidth, int height = kHeight)
{
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 2);
    const uint8_t* y = i420.data();
    const uint8_t* u = y + width * height;
    const uint8_t* v = u + (width / 2) * (height / 2);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; c += 2) {
            uint8_t* d = &out[(static_cast<size_t>(r) * width + c) * 2];
            d[0] = y[r * width + c];
            d[1] = u[(r / 2) * (width / 2) + c / 2];
            d[2] = y[r * width + c + 1];
            d[3] = v[(r / 2) * (width / 2) + c / 2];
        }
    return out;
}

/// Peak signal-to-noise ratio in dB of `got` against `want` (same size).
inline double Psnr(const uint8_t* want, const uint8_t* got, size_t size)
{
    double se = 0;
    for (size_t i = 0; i < size; ++i) {
        const double d = static_cast<double>(want[i]) - got[i];
        se += d * d;
    }
    if (se == 0)
        return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(size) / se);
}

} // namespace videotest
