#pragma once
// Builds video fragments the way a peer sends them, for the receive-path
// tests and the fuzz seeds.

#include "VideoFragment.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace videotest {

/// One fragment payload: header then data (`data` may differ from what the
/// header claims, to make bad fragments).
inline std::vector<uint8_t> Fragment(uint8_t type, uint8_t number, uint16_t fragmentLength, uint32_t frameLength,
    uint32_t frameNumber, const std::vector<uint8_t>& data)
{
    sipua::FragmentHeader h;
    h.frameType = type;
    h.fragmentNumber = number;
    h.fragmentLength = fragmentLength;
    h.frameLength = frameLength;
    h.frameNumber = frameNumber;
    std::vector<uint8_t> out(sipua::kFragmentHeaderBytes);
    sipua::WriteFragmentHeader(h, out.data());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

/// A frame's bytes: `size` bytes counting up from `seed`.
inline std::vector<uint8_t> FrameBytes(size_t size, uint8_t seed)
{
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(seed + i * 7);
    return out;
}

/// All fragments of one frame as the sender cuts it.
inline std::vector<std::vector<uint8_t>> Fragments(uint8_t type, uint32_t frameNumber, const std::vector<uint8_t>& frame)
{
    std::vector<std::vector<uint8_t>> out;
    uint8_t number = 1;
    for (size_t at = 0; at < frame.size(); at += sipua::kMaxFragmentData, ++number) {
        const size_t n = std::min(frame.size() - at, sipua::kMaxFragmentData);
        out.push_back(Fragment(type, number, static_cast<uint16_t>(n), static_cast<uint32_t>(frame.size()), frameNumber,
            std::vector<uint8_t>(frame.begin() + static_cast<long>(at), frame.begin() + static_cast<long>(at + n))));
    }
    return out;
}

} // namespace videotest
