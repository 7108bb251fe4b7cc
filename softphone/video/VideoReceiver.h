#pragma once
/// The receive path of the peer video: RTP payloads of the video stream in,
/// decoded pictures out. Everything in a payload is the peer's to choose, so
/// every length is checked against the packet and the buffers.

#include "H264Codec.h"
#include "RtcpReport.h"
#include "RtpSequenceCheck.h"
#include "VideoFragment.h"
#include "VideoRingBuffer.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace sipua {

class VideoReceiver {
public:
    /// What a payload asks of the stream beyond reassembly.
    enum class Control { None, Invite, Ok };
    using PictureSink = std::function<void(const uint8_t* picture, size_t size)>;

    /// Frames up to `frameCapacity` bytes, pictures up to `pictureCapacity`.
    VideoReceiver(FrameDecoder& decoder, size_t frameCapacity, size_t pictureCapacity);

    void SetPictureSink(PictureSink sink) { m_sink = std::move(sink); }
    /// One RTP packet: its sequence is checked first; duplicates, late
    /// packets and unconfirmed jumps go no further, and a restarted sequence
    /// resets the reassembly ("Jitter buffer reset"). `timestamp` (the RTP
    /// timestamp) and `arrival` (in the same clock's units) feed the jitter.
    Control ReceiveRtp(int payloadType, uint32_t ssrc, uint16_t seq, const uint8_t* payload, size_t size,
        uint32_t timestamp = 0, uint32_t arrival = 0);
    /// One payload of the given RTP payload type, its sequence already checked.
    Control Receive(int payloadType, const uint8_t* payload, size_t size);
    /// Forgets the last fragment, the key frame and the sequence (the stream's end).
    void Reset();

    bool KeyFrameSeen() const { return m_keyFrameSeen; }
    uint64_t Losses() const { return m_losses; }
    uint64_t Pictures() const { return m_pictures; }
    uint64_t Dropped() const { return m_dropped; }
    /// Packets the sequence check refused, and its restarts.
    uint64_t OutOfSequence() const { return m_sequence.Rejected(); }
    uint64_t JitterResets() const { return m_sequence.Restarts(); }

    /// The peer's sender report (its NTP time) arrived at `now`.
    void SenderReportReceived(uint32_t ntpSeconds, uint32_t ntpFraction, ReceptionTiming::Clock::time_point now)
    {
        m_timing.SenderReportReceived(ntpSeconds, ntpFraction, now);
    }
    /// The reception report block for the next RTCP report; none before the
    /// peer's source has passed the sequence check's probation.
    std::optional<ReceptionReport> NextReport(ReceptionTiming::Clock::time_point now)
    {
        return m_timing.NextReport(m_sequence, now);
    }

private:
    static Control ControlOf(const uint8_t* payload, size_t size);
    void ResetReassembly();
    void RecordLoss();
    bool Plausible(const FragmentHeader& h, size_t dataBytes) const;
    void DecodeFrame(uint8_t frameType, size_t size);

    FrameDecoder& m_decoder;
    RtpSequenceCheck m_sequence;
    ReceptionTiming m_timing;
    PictureSink m_sink;
    VideoRingBuffer m_ring;
    std::vector<uint8_t> m_frame;
    std::vector<uint8_t> m_picture;
    FragmentHeader m_last;
    bool m_keyFrameSeen = false;
    bool m_frameDamaged = false; // a fragment of the frame in the ring went missing
    uint64_t m_losses = 0;
    uint64_t m_pictures = 0;
    uint64_t m_dropped = 0;
};

} // namespace sipua
