// Peer video stream: encode, fragment and send; receive into the receive path.
#include "VideoStream.h"

#include "ReHeaders.h"
#include "UaLog.h"

#include <algorithm>
#include <thread>

namespace sipua {

namespace {
constexpr size_t kRtpHeaderBytes = 12;

/// Now in units of the codec's RTP clock, for the jitter.
uint32_t ArrivalInClockUnits()
{
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(static_cast<uint64_t>(now.count()) * H264Codec::kClockRate / 1000000);
}
} // namespace

VideoStream::VideoStream(struct rtp_sock* rtp, const struct sa& remote, int width, int height,
    const std::string& codecFolder)
    : m_rtp(rtp), m_remote(std::make_unique<struct sa>(remote)), m_codec(codecFolder),
      m_receiver(m_codec, static_cast<size_t>(width) * height * 2, static_cast<size_t>(width) * height * 4)
{
    m_codec.Open(width, height);
    m_encoded.resize(m_codec.EncodedRoom());
    m_packet = mbuf_alloc(kRtpHeaderBytes + kFragmentHeaderBytes + kMaxFragmentData);
    m_timestamp = rand_u32();
}

VideoStream::~VideoStream()
{
    StopReports();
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
    m_packet->pos = m_packet->end = kRtpHeaderBytes;
    if (mbuf_write_mem(m_packet, payload, size) != 0)
        return false;
    m_packet->pos = kRtpHeaderBytes;
    const int err = rtp_send(m_rtp, m_remote.get(), false, marker, H264Codec::kPayloadType, timestamp, m_packet);
    if (err) {
        UaLog(4, "Video: RTP send failed: %d", err);
        return false;
    }
    ++m_packetsSent;
    m_octetsSent += static_cast<uint32_t>(size);
    m_sentSinceReport = true;
    return true;
}

bool VideoStream::SendRaw(const void* bytes, size_t size)
{
    // Control payloads do not advance the timestamp.
    return SendPacket(false, m_timestamp, static_cast<const uint8_t*>(bytes), size);
}

bool VideoStream::PutFrame(const uint8_t* picture, size_t size)
{
    if (m_sendingPaused)
        return true;
    const uint32_t step = static_cast<uint32_t>(size / 2);
    int frameType = 0;
    const size_t encoded = m_codec.Encode(picture, size, m_encoded.data(), &frameType);
    m_timestamp += step;
    if (encoded == 0) {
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
        if (sent > 0)
            std::this_thread::sleep_for(kFragmentPacing);
        const size_t n = std::min(encoded - sent, kMaxFragmentData);
        h.fragmentLength = static_cast<uint16_t>(n);
        WriteFragmentHeader(h, payload);
        std::copy_n(m_encoded.data() + sent, n, payload + kFragmentHeaderBytes);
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
    if (!src || !sa_cmp(src, m_remote.get(), SA_ADDR)) {
        // Anyone can send to the port: only the peer the SDP named is heard.
        if (m_foreignPackets++ == 0)
            UaLog(3, "Video: RTP from an address other than the peer's dropped");
        return;
    }
    VideoReceiver::Control control;
    {
        std::lock_guard<std::mutex> guard(m_receiveLock);
        control = m_receiver.ReceiveRtp(hdr->pt, hdr->ssrc, hdr->seq, mbuf_buf(mb), mbuf_get_left(mb), hdr->ts,
            ArrivalInClockUnits());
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


void VideoStream::StartReports(const struct sa& rtcpPeer, std::chrono::milliseconds interval)
{
    std::lock_guard<std::mutex> guard(m_reporterLock);
    if (m_reporter || !m_rtp || !rtcp_sock(m_rtp))
        return;
    m_rtcpPeer = std::make_unique<struct sa>(rtcpPeer);
    // A name of the stream alone: nothing of the user or the machine.
    char cname[32];
    re_snprintf(cname, sizeof(cname), "talvix-%08x%08x", rand_u32(), rand_u32());
    m_cname = cname;
    m_reporter = std::make_unique<RtcpReporter>(interval, [this](bool last) { SendReport(last); });
}

void VideoStream::StopReports()
{
    std::lock_guard<std::mutex> guard(m_reporterLock);
    if (m_reporter)
        m_reporter->Stop();
}

void VideoStream::SendReport(bool last)
{
    std::optional<ReceptionReport> block;
    {
        std::lock_guard<std::mutex> guard(m_receiveLock);
        block = m_receiver.NextReport(ReceptionTiming::Clock::now());
    }
    std::optional<SenderFigures> sender;
    if (m_sentSinceReport.exchange(false)) {
        sender = NtpNow();
        sender->rtpTimestamp = m_timestamp;
        sender->packets = m_packetsSent;
        sender->octets = m_octetsSent;
    }
    const std::vector<uint8_t> packet = EncodeRtcpReport(rtp_sess_ssrc(m_rtp), sender, block, m_cname, last);
    struct mbuf* mb = mbuf_alloc(packet.size());
    if (!mb)
        return;
    int err = mbuf_write_mem(mb, packet.data(), packet.size());
    mb->pos = 0;
    if (!err)
        err = udp_send(static_cast<struct udp_sock*>(rtcp_sock(m_rtp)), m_rtcpPeer.get(), mb);
    mem_deref(mb);
    if (err)
        UaLog(4, "Video: RTCP send failed: %d", err);
    else
        ++m_reportsSent;
}

void VideoStream::ReceiveRtcp(const struct sa* src, const struct rtcp_msg* msg)
{
    if (!src || !msg || !sa_cmp(src, m_remote.get(), SA_ADDR))
        return;
    if (msg->hdr.pt != RTCP_SR)
        return;
    std::lock_guard<std::mutex> guard(m_receiveLock);
    m_receiver.SenderReportReceived(msg->r.sr.ntp_sec, msg->r.sr.ntp_frac, ReceptionTiming::Clock::now());
}

} // namespace sipua
