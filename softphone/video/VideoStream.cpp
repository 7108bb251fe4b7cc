// Peer video stream: encode, fragment and send; receive into the receive path.
#include "VideoStream.h"

#include "ReHeaders.h"
#include "UaLog.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace sipua {

namespace {
constexpr size_t kRtpHeaderBytes = 12;

/// Now in units of the codec's RTP clock, for the jitter.
uint32_t ArrivalInClockUnits()
{
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The product is formed in 64 bits before the division, so fractions of a second survive. The
    // cast then wraps at 32 bits like an RTP timestamp, so only differences between two values
    // mean anything.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.count()) * H264Codec::kClockRate / 1000000);
}
} // namespace

// m_codec is declared before m_receiver, so it is already constructed when the receiver is handed
// it. The casts make both products size_t: 320 by 240 gives 153600 and 307200.
VideoStream::VideoStream(struct rtp_sock* rtp, const struct sa& remote, int width, int height,
    const std::string& codecFolder)
    : m_rtp(rtp), m_remote(std::make_unique<struct sa>(remote)), m_codec(codecFolder),
      m_receiver(m_codec, static_cast<size_t>(width) * height * 2, static_cast<size_t>(width) * height * 4)
{
    m_codec.Open(width, height);
    m_encoded.resize(m_codec.EncodedRoom());
    // One buffer serves every packet, with room for the RTP header and the largest fragment, so
    // sending allocates nothing per packet.
    m_packet = mbuf_alloc(kRtpHeaderBytes + kFragmentHeaderBytes + kMaxFragmentData);
    m_timestamp = rand_u32();
}

VideoStream::~VideoStream()
{
    // The reporter's thread runs SendReport on this object, so it is stopped before anything is
    // released.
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
    // The first 12 bytes stay free because rtp_send writes its header in front of the payload,
    // into this same buffer.
    m_packet->pos = m_packet->end = kRtpHeaderBytes;
    if (mbuf_write_mem(m_packet, payload, size) != 0)
        return false;
    // Writing moved the position past the payload. rtp_send expects it at the payload's first byte
    // and steps back from there for the header.
    m_packet->pos = kRtpHeaderBytes;
    const int err = rtp_send(m_rtp, m_remote.get(), false, marker, H264Codec::kPayloadType, timestamp, m_packet);
    if (err) {
        UaLog(4, "Video: RTP send failed: %d", err);
        return false;
    }
    ++m_packetsSent;
    // Payload bytes alone are counted, without the RTP header, as a sender report requires. The
    // sum wraps at 32 bits.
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
    // Time moves on even when the encoder gives nothing. The fragments below subtract the step
    // again, so all of them carry the value from before this picture.
    m_timestamp += step;
    if (encoded == 0) {
        // The next fragment sent then carries the marker bit, showing the receiver that the stream
        // resumes after a gap.
        m_marker = true;
        return false;
    }
    FragmentHeader h;
    h.frameType = static_cast<uint8_t>(frameType);
    h.fragmentNumber = 1;
    h.frameLength = static_cast<uint32_t>(encoded);
    // The number is used up here, before sending, so a frame abandoned halfway does not share its
    // number with the next one.
    h.frameNumber = m_frameNumber++;
    uint8_t payload[kFragmentHeaderBytes + kMaxFragmentData];
    for (size_t sent = 0; sent < encoded;) {
        // No pause precedes the first fragment. A frame of five fragments therefore keeps the
        // caller here for at least 8 ms.
        if (sent > 0)
            std::this_thread::sleep_for(kFragmentPacing);
        const size_t n = std::min(encoded - sent, kMaxFragmentData);
        // fragmentLength changes with each piece and is shorter for the last one, while
        // frameLength keeps the size of the whole frame.
        h.fragmentLength = static_cast<uint16_t>(n);
        WriteFragmentHeader(h, payload);
        std::copy_n(m_encoded.data() + sent, n, payload + kFragmentHeaderBytes);
        // A failed send gives up the rest of the frame. If it was the first fragment, m_marker is
        // still set and passes to the next frame.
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
    // The counter is shared with ReceiveRtcp, so one log line covers the first foreign packet of
    // either kind and a flood cannot fill the log.
    if (!src || !sa_cmp(src, m_remote.get(), SA_ALL)) {
        // Anyone can send to the port: only the peer's address and port, as
        // its SDP named them, are heard.
        if (m_foreignPackets++ == 0)
            UaLog(3, "Video: RTP from an address or port other than the peer's dropped");
        return;
    }
    VideoReceiver::Control control;
    {
        // The lock covers the receiver alone and is released before the answer is sent, so
        // m_sendLock is not taken while it is held.
        std::lock_guard<std::mutex> guard(m_receiveLock);
        control = m_receiver.ReceiveRtp(hdr->pt, hdr->ssrc, hdr->seq, mbuf_buf(mb), mbuf_get_left(mb), hdr->ts,
            ArrivalInClockUnits());
    }
    switch (control) {
    case VideoReceiver::Control::Invite:
        UaLog(4, "Video: handshake received, answering");
        // Answering leaves m_sendingPaused as it is; in this method a received OK is what calls
        // Start.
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
    // m_reporter stays set after StopReports, so reports can be started once per stream. A call
    // that failed for want of a descriptor may be repeated.
    std::lock_guard<std::mutex> guard(m_reporterLock);
    if (m_reporter || !m_rtp || !rtcp_sock(m_rtp))
        return;
    // libre's socket may only be used on the stack's thread; a duplicate of
    // its descriptor sends from the same port on any thread, and stays valid
    // for the reporter whatever the stack does with its own.
    const int fd = udp_sock_fd(static_cast<struct udp_sock*>(rtcp_sock(m_rtp)), sa_af(&rtcpPeer));
    UniqueFd own(fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!own) {
        UaLog(3, "Video: no RTCP descriptor, the stream sends no reports");
        return;
    }
    m_rtcpFd = std::move(own);
    m_ssrc = rtp_sess_ssrc(m_rtp);
    m_rtcpPeer = std::make_unique<struct sa>(rtcpPeer);
    // A name of the stream alone: nothing of the user or the machine.
    char cname[32];
    re_snprintf(cname, sizeof(cname), "talvix-%08x%08x", rand_u32(), rand_u32());
    m_cname = cname;
    // Created last, because SendReport uses the descriptor, peer, source and name without a lock
    // and would dereference a null peer if it ran earlier.
    m_reporter = std::make_unique<RtcpReporter>(interval, [this](bool last) { SendReport(last); });
}

void VideoStream::StopReports()
{
    // This lock is held through Stop. SendReport takes just m_receiveLock, so the last report can
    // still be built meanwhile.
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
    // Reading and clearing in one step loses no packet: one sent right after sets the flag again
    // for the next report. With nothing sent, sender stays empty and a receiver report results.
    if (m_sentSinceReport.exchange(false)) {
        sender = NtpNow();
        sender->rtpTimestamp = m_timestamp;
        sender->packets = m_packetsSent;
        sender->octets = m_octetsSent;
    }
    const std::vector<uint8_t> packet = EncodeRtcpReport(m_ssrc, sender, block, m_cname, last);
    ssize_t sent;
    do
        sent = ::sendto(m_rtcpFd.Get(), packet.data(), packet.size(), MSG_NOSIGNAL, &m_rtcpPeer->u.sa,
            m_rtcpPeer->len);
    while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(packet.size()))
        UaLog(4, "Video: RTCP send failed: %d", errno);
    else
        ++m_reportsSent;
}

void VideoStream::ReceiveRtcp(const struct sa* src, const struct rtcp_msg* msg)
{
    if (!src || !msg)
        return;
    bool fromPeer;
    {
        // StartReports may be setting the pointer on another thread, so the comparison stays under
        // the lock. Until it has run there is no peer, and each RTCP packet counts as foreign.
        std::lock_guard<std::mutex> guard(m_reporterLock);
        fromPeer = m_rtcpPeer && sa_cmp(src, m_rtcpPeer.get(), SA_ALL);
    }
    if (!fromPeer) {
        if (m_foreignPackets++ == 0)
            UaLog(3, "Video: RTCP from an address or port other than the peer's dropped");
        return;
    }
    if (msg->hdr.pt != RTCP_SR)
        return;
    std::lock_guard<std::mutex> guard(m_receiveLock);
    m_receiver.SenderReportReceived(msg->r.sr.ntp_sec, msg->r.sr.ntp_frac, ReceptionTiming::Clock::now());
}

} // namespace sipua
