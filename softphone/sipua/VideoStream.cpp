// Peer video stream: encode, fragment and send; receive into the receive path.
#include "VideoStream.h"

#include "ReHeaders.h"
#include "UaLog.h"

#include <algorithm>
#include <thread>

namespace sipua {

namespace {
// Sends pictures to the peer as numbered RTP fragments and feeds received packets to a
// VideoReceiver. PutFrame encodes and splits a picture and gives each piece to SendPacket. Receive
// answers the peer's handshake through SendRaw and lifts the sending pause once the peer has
// answered ours. m_sendLock guards the one packet buffer, m_receiveLock the receiver.
constexpr size_t kRtpHeaderBytes = 12;
}

VideoStream::VideoStream(struct rtp_sock* rtp, const struct sa& remote, int width, int height,
    const std::string& codecFolder)
    : m_rtp(rtp), m_remote(std::make_unique<struct sa>(remote)), m_codec(codecFolder),
      m_receiver(m_codec, static_cast<size_t>(width) * height * 2, static_cast<size_t>(width) * height * 4)
{
    m_codec.Open(width, height);
    m_encoded.resize(m_codec.EncodedRoom());
    // One buffer serves all packets. If the allocation fails it stays null, and SendPacket refuses
    // to send.
    m_packet = mbuf_alloc(kRtpHeaderBytes + kFragmentHeaderBytes + kMaxFragmentData);
    m_timestamp = rand_u32();
}

VideoStream::~VideoStream()
{
    // Waits for a send under way before the buffer goes.
    std::lock_guard<std::mutex> guard(m_sendLock);
    mem_deref(m_packet);
}

void VideoStream::Start()
{
    m_sendingPaused = false;
}

void VideoStream::PauseSending()
{
    m_sendingPaused = true;
}

void VideoStream::SetPictureSink(VideoReceiver::PictureSink sink)
{
    std::lock_guard<std::mutex> guard(m_receiveLock);
    m_receiver.SetPictureSink(std::move(sink));
}

void VideoStream::ResetReceive()
{
    std::lock_guard<std::mutex> guard(m_receiveLock);
    m_receiver.Reset();
}

bool VideoStream::SendPacket(bool marker, uint32_t timestamp, const uint8_t* payload, size_t size)
{
    std::lock_guard<std::mutex> guard(m_sendLock);
    if (!m_packet || !m_rtp)
        return false;
    // The payload starts behind 12 free bytes, into which rtp_send writes the RTP header.
    m_packet->pos = m_packet->end = kRtpHeaderBytes;
    if (mbuf_write_mem(m_packet, payload, size) != 0)
        return false;
    // Writing moved the position to the end; rtp_send sends from the position on.
    m_packet->pos = kRtpHeaderBytes;
    const int err = rtp_send(m_rtp, m_remote.get(), false, marker, H264Codec::kPayloadType, timestamp, m_packet);
    if (err)
        UaLog(4, "Video: RTP send failed: %d", err);
    return err == 0;
}

bool VideoStream::SendRaw(const void* bytes, size_t size)
{
    // Control payloads do not advance the timestamp.
    return SendPacket(false, m_timestamp, static_cast<const uint8_t*>(bytes), size);
}

bool VideoStream::PutFrame(const uint8_t* picture, size_t size)
{
    // A paused stream drops the picture and reports success, so the caller does not take it for an
    // error.
    if (m_sendingPaused)
        return true;
    // Half the picture's bytes: 614400 bytes advance the timestamp by 307200.
    const uint32_t step = static_cast<uint32_t>(size / 2);
    int frameType = 0;
    const size_t encoded = m_codec.Encode(picture, size, m_encoded.data(), &frameType);
    // Advances even when encoding fails, so the clock keeps pace with the pictures. The fragments
    // below all carry the value from before this step.
    m_timestamp += step;
    if (encoded == 0) {
        // The next fragment sent will carry the RTP marker, showing the break.
        m_marker = true;
        return false;
    }
    FragmentHeader h;
    h.frameType = static_cast<uint8_t>(frameType);
    h.fragmentNumber = 1;
    h.frameLength = static_cast<uint32_t>(encoded);
    h.frameNumber = m_frameNumber++;
    uint8_t payload[kFragmentHeaderBytes + kMaxFragmentData];
    for (size_t sent = 0; sent < encoded;) {
        // Spaces the fragments out; the caller is blocked meanwhile, so a large frame holds it
        // longer.
        if (sent > 0)
            std::this_thread::sleep_for(kFragmentPacing);
        const size_t n = std::min(encoded - sent, kMaxFragmentData);
        h.fragmentLength = static_cast<uint16_t>(n);
        WriteFragmentHeader(h, payload);
        std::copy_n(m_encoded.data() + sent, n, payload + kFragmentHeaderBytes);
        // A failed send gives up the rest of the frame; its frame number stays used.
        if (!SendPacket(m_marker, m_timestamp - step, payload, kFragmentHeaderBytes + n))
            return false;
        m_marker = false;
        sent += n;
        ++h.fragmentNumber;
    }
    return true;
}

void VideoStream::Receive(const struct sa* src, const struct rtp_header* hdr, struct mbuf* mb)
{
    if (!hdr || !mb)
        return;
    // SA_ADDR compares the address alone, so the peer may send from another port.
    if (!src || !sa_cmp(src, m_remote.get(), SA_ADDR)) {
        // Anyone can send to the port: only the peer the SDP named is heard.
        if (m_foreignPackets++ == 0)
            UaLog(3, "Video: RTP from an address other than the peer's dropped");
        return;
    }
    // Taken out of the locked block so that the answer is sent without holding m_receiveLock.
    VideoReceiver::Control control;
    {
        std::lock_guard<std::mutex> guard(m_receiveLock);
        control = m_receiver.ReceiveRtp(hdr->pt, hdr->ssrc, hdr->seq, mbuf_buf(mb), mbuf_get_left(mb));
    }
    switch (control) {
    case VideoReceiver::Control::Invite:
        UaLog(4, "Video: handshake received, answering");
        SendRaw(kShakeOk, 2);
        break;
    case VideoReceiver::Control::Ok:
        UaLog(4, "Video: handshake answered, sending starts");
        Start();
        break;
    case VideoReceiver::Control::None:
        break;
    }
}

} // namespace sipua
