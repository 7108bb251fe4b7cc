// RTP port of a call: codec, send and receive.
#include "RtpPort.h"

#include "ReHeaders.h"
#include "UaLog.h"

#include <cstdlib>

namespace sipua {

namespace {
// Carries one call's audio between the bridge and an RTP socket. Receive decodes the peer's
// packets into a ring, from which GetFrame takes whole frames; PutFrame encodes a frame and sends
// it, or sends a pending telephone event instead. The event encoder is shared by PutFrame and
// SendDigits under its own lock. The socket is not released here, so it must outlive the port's
// use of it.
constexpr size_t kHeadroom = 12; // RTP header
}

RtpPort::RtpPort(struct rtp_sock* rtp, const struct sa* remote, std::unique_ptr<AudioCodec> codec,
    int payloadType, int televPt)
    : m_rtp(rtp), m_remote(new sa(*remote)), m_codec(std::move(codec)), m_pt(payloadType),
      m_televPt(televPt), m_ring(kFrameSamples * 10)
{
    m_mb = mbuf_alloc(kHeadroom + 1024);
    if (m_televPt >= 0)
        telev_alloc(&m_telev, 20);
    m_ts = static_cast<uint32_t>(rand_u32());
}

RtpPort::~RtpPort()
{
    mem_deref(m_mb);
    mem_deref(m_telev);
    delete m_remote;
}

bool RtpPort::GetFrame(int16_t* out)
{
    // A partial frame stays in the ring until more samples complete it.
    if (m_ring.Available() < kFrameSamples)
        return false;
    m_ring.Read(out, kFrameSamples);
    return true;
}

void RtpPort::PutFrame(const int16_t* in)
{
    if (!Valid() || !m_sending)
        return;
    const uint32_t step = m_codec->TimestampStep();
    if (m_telev) {
        std::lock_guard<std::mutex> guard(m_televLock);
        bool marker = false;
        m_mb->pos = m_mb->end = kHeadroom;
        if (telev_poll(m_telev, &marker, m_mb) == 0 && m_mb->end > kHeadroom) {
            // All packets of one event carry the timestamp of its start, while the stream's own
            // timestamp moves on with each frame.
            if (marker)
                m_televTs = m_ts;
            m_mb->pos = kHeadroom;
            rtp_send(m_rtp, m_remote, false, marker, static_cast<uint8_t>(m_televPt), m_televTs, m_mb);
            m_ts += step;
            return;
        }
    }
    uint8_t payload[640];
    const size_t n = m_codec->Encode(in, payload, sizeof(payload));
    // Advanced before the empty check, so a frame that encodes to nothing still takes up its time;
    // the send below subtracts the step again.
    m_ts += step;
    if (n == 0)
        return;
    m_mb->pos = m_mb->end = kHeadroom;
    mbuf_write_mem(m_mb, payload, n);
    m_mb->pos = kHeadroom;
    rtp_send(m_rtp, m_remote, false, m_marker, static_cast<uint8_t>(m_pt), m_ts - step, m_mb);
    // Cleared only once a voice packet was handed over, so empty frames at the start do not use up
    // the marker.
    m_marker = false;
}

int RtpPort::Receive(const struct sa* src, const struct rtp_header* hdr, struct mbuf* mb)
{
    if (!Valid() || !hdr || !mb)
        return 0;
    if (!src || !sa_cmp(src, m_remote, SA_ALL)) {
        // Anyone can send to the port: only the peer's address and port, as
        // its SDP named them, are heard.
        if (m_foreignPackets++ == 0)
            UaLog(3, "RTP from an address or port other than the peer's dropped");
        return 0;
    }
    if (m_telev && hdr->pt == m_televPt) {
        int event = 0;
        bool end = false;
        // End packets are repeated, so three ends of a 5 answer the digit once, then 0 twice. A
        // packet without the end flag resets the memory, letting a second 5 count.
        if (telev_recv(m_telev, mb, &event, &end) == 0 && end && event != m_lastTelevEvent) {
            m_lastTelevEvent = event;
            return telev_code2digit(event);
        }
        if (!end)
            m_lastTelevEvent = -1;
        return 0;
    }
    if (hdr->pt != m_pt)
        return 0;
    const size_t n = m_codec->Decode(mbuf_buf(mb), mbuf_get_left(mb), m_decoded);
    if (n > 0)
        m_ring.Write(m_decoded, n);
    return 0;
}

bool RtpPort::SendDigits(const std::string& digits)
{
    if (!m_telev)
        return false;
    std::lock_guard<std::mutex> guard(m_televLock);
    for (char d : digits) {
        const int code = telev_digit2code(d);
        // An unknown character ends the loop, but the digits before it were already passed to the
        // encoder.
        if (code < 0)
            return false;
        telev_send(m_telev, code, false);
        telev_send(m_telev, code, true);
    }
    return true;
}

} // namespace sipua
