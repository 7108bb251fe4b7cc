// Reassembly, loss detection and decoding of received video fragments.
#include "VideoReceiver.h"

#include "UaLog.h"

#include <cstring>

namespace sipua {

VideoReceiver::VideoReceiver(FrameDecoder& decoder, size_t frameCapacity, size_t pictureCapacity)
    : m_decoder(decoder), m_frame(frameCapacity), m_picture(pictureCapacity)
{
}

// The loss, picture and drop counts kept in this class survive, so they add up across resets.
void VideoReceiver::Reset()
{
    m_sequence.Reset();
    m_timing.Reset();
    ResetReassembly();
}

void VideoReceiver::ResetReassembly()
{
    // A zero fragmentLength marks that no fragment has come yet, so a first frame numbered other
    // than 0 counts as a loss. Frame 0 matches the zeroed number, and its fragment 1 follows on
    // from 0 without one.
    m_last = FragmentHeader{};
    m_keyFrameSeen = false;
    m_frameDamaged = false;
    m_ring.Reset();
}

// Clearing the key frame flag holds back decoding until the next frame of type 5, since frames in
// between may build on what was lost.
void VideoReceiver::RecordLoss()
{
    ++m_losses;
    m_keyFrameSeen = false;
    UaLog(4, "Video: fragments lost");
}

bool VideoReceiver::Plausible(const FragmentHeader& h, size_t dataBytes) const
{
    // The header's lengths are the peer's word: nothing is read past the
    // packet nor written past the frame buffer.
    return h.fragmentNumber != 0 && h.fragmentLength != 0 && h.fragmentLength <= kMaxFragmentData
        && h.fragmentLength <= dataBytes && h.frameLength != 0 && h.fragmentLength <= h.frameLength
        && h.frameLength <= m_frame.size();
}

VideoReceiver::Control VideoReceiver::ControlOf(const uint8_t* payload, size_t size)
{
    // The exact sizes leave out the literals' terminators. A control payload can't be mistaken for
    // a fragment, which needs 12 header bytes and at least one of data.
    if (size == 6 && std::memcmp(payload, kShakeInvite, 6) == 0)
        return Control::Invite;
    if (size == 2 && std::memcmp(payload, kShakeOk, 2) == 0)
        return Control::Ok;
    return Control::None;
}

VideoReceiver::Control VideoReceiver::ReceiveRtp(
    int payloadType, uint32_t ssrc, uint16_t seq, const uint8_t* payload, size_t size, uint32_t timestamp,
    uint32_t arrival)
{
    switch (m_sequence.Update(ssrc, seq)) {
    case RtpSequenceCheck::Verdict::Reject:
        return Control::None;
    case RtpSequenceCheck::Verdict::Restart:
        // Nothing assembled before the restart belongs with what follows; a
        // handshake payload is still answered.
        UaLog(4, "Jitter buffer reset");
        // Only a handshake answer is taken from the restarting packet: a fragment in it is not
        // reassembled, nor counted as dropped. The jitter restarts before this arrival is
        // recorded, so the arrival belongs to the new sequence.
        ResetReassembly();
        m_timing.RestartJitter();
        m_timing.Arrived(timestamp, arrival);
        if (payloadType != H264Codec::kPayloadType || !payload || size == 0)
            return Control::None;
        return ControlOf(payload, size);
    case RtpSequenceCheck::Verdict::Accept:
        m_timing.Arrived(timestamp, arrival);
        break;
    }
    return Receive(payloadType, payload, size);
}

VideoReceiver::Control VideoReceiver::Receive(int payloadType, const uint8_t* payload, size_t size)
{
    if (payloadType != H264Codec::kPayloadType || !payload || size == 0)
        return Control::None;
    const Control control = ControlOf(payload, size);
    if (control != Control::None)
        return control;

    FragmentHeader h;
    // The header read must come first: it fails below 12 bytes, which keeps the subtraction from
    // wrapping to a huge size.
    if (!ReadFragmentHeader(payload, size, &h) || !Plausible(h, size - kFragmentHeaderBytes)) {
        ++m_dropped;
        return Control::None;
    }
    const uint8_t* data = payload + kFragmentHeaderBytes;

    const bool newFrame = h.frameNumber != m_last.frameNumber;
    if (newFrame) {
        // Judged by the last fragment number seen: a 3000-byte frame takes (3000 + 1287) / 1288 =
        // 3 fragments, so stopping at 2 leaves it incomplete.
        const bool previousIncomplete = m_last.fragmentLength == 0
            || m_last.fragmentNumber < FragmentCount(m_last.frameLength);
        if (h.frameNumber != m_last.frameNumber + 1 || previousIncomplete || h.fragmentNumber > 1)
            RecordLoss();
        // A new frame never continues what the last one left in the ring.
        m_ring.Reset();
        m_frameDamaged = h.fragmentNumber > 1;
    }

    // The whole frame is in this one packet, so it skips the ring; Plausible has already bounded
    // the copy by both the packet and m_frame.
    if (h.fragmentLength == h.frameLength) {
        m_last = h;
        std::memcpy(m_frame.data(), data, h.fragmentLength);
        DecodeFrame(h.frameType, h.frameLength);
        return Control::None;
    }
    // Within a frame the numbers must rise by one: after fragment 2, a repeated 2 or a 4 marks the
    // frame as damaged.
    if (!newFrame && h.fragmentNumber != static_cast<uint8_t>(m_last.fragmentNumber + 1)) {
        RecordLoss();
        m_frameDamaged = true;
    }
    // Recorded even if the write below fails, so that the next fragment is still compared with
    // this one.
    m_last = h;
    if (!m_ring.Write(data, h.fragmentLength)) {
        ++m_dropped; // too long a frame: its remaining fragments find no room either
        return Control::None;
    }
    // Completeness goes by bytes, not by fragment number: 1288 + 1288 + 424 completes a frame of
    // 3000.
    if (m_ring.Held() < h.frameLength)
        return Control::None;
    if (m_frameDamaged) {
        // Its pieces are missing or out of order: never decode them.
        ++m_dropped;
        m_ring.Reset();
        return Control::None;
    }
    m_ring.CopyOut(m_frame.data(), h.frameLength);
    DecodeFrame(h.frameType, h.frameLength);
    return Control::None;
}

void VideoReceiver::DecodeFrame(uint8_t frameType, size_t size)
{
    // Set before the test below, so that the key frame itself is decoded.
    if (frameType == kKeyFrameType)
        m_keyFrameSeen = true;
    if (m_keyFrameSeen) {
        const size_t picture = m_decoder.Decode(m_frame.data(), size, m_picture.data(), m_picture.size());
        if (picture > 0 && picture <= m_picture.size() && m_sink) {
            m_keyFrameSeen = true;
            ++m_pictures;
            m_sink(m_picture.data(), picture);
        }
    }
    // Runs even when nothing was decoded: copying out leaves the bytes in the ring, where they
    // would count towards the next frame.
    m_ring.Reset();
}

} // namespace sipua
