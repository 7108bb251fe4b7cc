// Fragment header encoding.
#include "VideoFragment.h"

namespace sipua {

bool ReadFragmentHeader(const uint8_t* p, size_t size, FragmentHeader* h)
{
    // On false the caller's header keeps its old values, because nothing is written before this
    // check.
    if (!p || size < kFragmentHeaderBytes || !h)
        return false;
    h->frameType = p[0];
    h->fragmentNumber = p[1];
    // Low byte first: 0x08 then 0x05 gives 0x0508, which is 1288.
    h->fragmentLength = static_cast<uint16_t>(p[2] | (p[3] << 8));
    // Each byte is widened before its shift; a plain int shifted by 24 could run into the sign
    // bit.
    h->frameLength = static_cast<uint32_t>(p[4]) | (static_cast<uint32_t>(p[5]) << 8)
        | (static_cast<uint32_t>(p[6]) << 16) | (static_cast<uint32_t>(p[7]) << 24);
    h->frameNumber = static_cast<uint32_t>(p[8]) | (static_cast<uint32_t>(p[9]) << 8)
        | (static_cast<uint32_t>(p[10]) << 16) | (static_cast<uint32_t>(p[11]) << 24);
    return true;
}

// Checks no size: the caller must provide 12 writable bytes at p.
void WriteFragmentHeader(const FragmentHeader& h, uint8_t* p)
{
    p[0] = h.frameType;
    p[1] = h.fragmentNumber;
    p[2] = static_cast<uint8_t>(h.fragmentLength);
    p[3] = static_cast<uint8_t>(h.fragmentLength >> 8);
    for (int i = 0; i < 4; ++i) {
        p[4 + i] = static_cast<uint8_t>(h.frameLength >> (8 * i));
        p[8 + i] = static_cast<uint8_t>(h.frameNumber >> (8 * i));
    }
}

} // namespace sipua
