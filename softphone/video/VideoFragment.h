#pragma once
/// The peer video's fragment format: each encoded frame is cut into pieces
/// of at most 1288 bytes, each behind a 12-byte header inside the RTP payload.

#include <cstddef>
#include <cstdint>

namespace sipua {

constexpr size_t kFragmentHeaderBytes = 12;
constexpr size_t kMaxFragmentData = 1288;
/// The frame type the encoder gives a frame decoding can start from.
constexpr uint8_t kKeyFrameType = 5;

/// The handshake's control payloads (no terminator on the wire).
constexpr char kShakeInvite[] = "INVITE";
constexpr char kShakeOk[] = "OK";

struct FragmentHeader {
    uint8_t frameType = 0;
    uint8_t fragmentNumber = 0; // 1 for a frame's first fragment
    uint16_t fragmentLength = 0;
    uint32_t frameLength = 0;
    uint32_t frameNumber = 0;
};

/// Reads the header (little-endian fields); false when fewer than 12 bytes.
bool ReadFragmentHeader(const uint8_t* payload, size_t size, FragmentHeader* header);
/// Writes the 12 header bytes.
void WriteFragmentHeader(const FragmentHeader& header, uint8_t* out);
/// How many fragments a frame of `frameLength` bytes goes out in.
inline uint32_t FragmentCount(uint32_t frameLength)
{
    return static_cast<uint32_t>((frameLength + kMaxFragmentData - 1) / kMaxFragmentData);
}

} // namespace sipua
