#pragma once
// Reading the compound RTCP packets a video stream sends.

#include "ReHeaders.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace videotest {

/// What one compound RTCP packet of ours says.
struct OurReport {
    bool decoded = true;
    bool bye = false;
    std::optional<struct rtcp_rr> block; // the block about `source`, if any
};

inline OurReport ReadReport(const std::vector<uint8_t>& bytes, uint32_t source)
{
    OurReport report;
    struct mbuf* mb = mbuf_alloc(bytes.size());
    mbuf_write_mem(mb, bytes.data(), bytes.size());
    mb->pos = 0;
    while (mbuf_get_left(mb) >= 4) {
        struct rtcp_msg* msg = nullptr;
        if (rtcp_decode(&msg, mb) != 0) {
            report.decoded = false;
            break;
        }
        const struct rtcp_rr* blocks = nullptr;
        if (msg->hdr.pt == RTCP_SR)
            blocks = msg->r.sr.rrv;
        else if (msg->hdr.pt == RTCP_RR)
            blocks = msg->r.rr.rrv;
        else if (msg->hdr.pt == RTCP_BYE)
            report.bye = true;
        for (unsigned i = 0; blocks && i < msg->hdr.count; ++i)
            if (blocks[i].ssrc == source)
                report.block = blocks[i];
        mem_deref(msg);
    }
    mem_deref(mb);
    return report;
}

inline void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

/// An RTP packet of a peer's video: payload type 98 and 16 bytes that are
/// no fragment (the receive path drops them after the sequence check).
inline std::vector<uint8_t> PeerRtp(uint32_t ssrc, uint16_t seq, uint32_t timestamp)
{
    std::vector<uint8_t> packet = {0x80, 98, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq)};
    PutWord(packet, timestamp);
    PutWord(packet, ssrc);
    packet.resize(packet.size() + 16, 0xee);
    return packet;
}

/// A peer's sender report (no report blocks) with its NTP time.
inline std::vector<uint8_t> PeerSenderReport(uint32_t ssrc, uint32_t ntpSeconds, uint32_t ntpFraction)
{
    std::vector<uint8_t> packet = {0x80, 200, 0, 6};
    for (uint32_t word : {ssrc, ntpSeconds, ntpFraction, 0u, 0u, 0u})
        PutWord(packet, word);
    return packet;
}

} // namespace videotest
