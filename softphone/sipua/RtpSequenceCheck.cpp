// RTP sequence check of the receive paths.
#include "RtpSequenceCheck.h"

namespace sipua {

void RtpSequenceCheck::Init(uint16_t seq)
{
    m_maxSeq = static_cast<uint16_t>(seq - 1);
    m_badSeq = kSeqMod + 1;
    m_probation = kMinSequential;
}

RtpSequenceCheck::Verdict RtpSequenceCheck::Update(uint32_t ssrc, uint16_t seq)
{
    if (!m_started) {
        m_started = true;
        m_ssrc = ssrc;
        Init(seq);
    } else if (ssrc != m_ssrc) {
        // Another source on the stream (the peer made its stream anew): what
        // was assembled from the old one is of no use.
        // This packet counts as the first of the new source's probation.
        m_ssrc = ssrc;
        Init(seq);
        m_maxSeq = seq;
        --m_probation;
        ++m_restarts;
        return Verdict::Restart;
    }
    const Verdict verdict = Check(seq);
    if (verdict == Verdict::Reject)
        ++m_rejected;
    else if (verdict == Verdict::Restart)
        ++m_restarts;
    return verdict;
}

RtpSequenceCheck::Verdict RtpSequenceCheck::Check(uint16_t seq)
{
    const uint16_t ahead = static_cast<uint16_t>(seq - m_maxSeq);
    if (m_probation > 0) {
        if (seq == static_cast<uint16_t>(m_maxSeq + 1)) {
            --m_probation;
            m_maxSeq = seq;
            return Verdict::Accept;
        }
        m_probation = kMinSequential - 1;
        m_maxSeq = seq;
        return Verdict::Reject;
    }
    if (ahead == 0)
        return Verdict::Reject; // duplicate
    if (ahead < kMaxDropout) {
        m_maxSeq = seq; // in order, perhaps after a gap (the loss shows in the fragments)
        return Verdict::Accept;
    }
    if (ahead <= kSeqMod - kMaxMisorder) {
        if (seq == m_badSeq) {
            // Two packets in sequence after the jump: the sender restarted.
            m_maxSeq = seq;
            m_badSeq = kSeqMod + 1;
            return Verdict::Restart;
        }
        m_badSeq = (static_cast<uint32_t>(seq) + 1) & (kSeqMod - 1);
        return Verdict::Reject;
    }
    // Late: there is no jitter buffer to put it back in order, and the
    // fragments after it were handled already.
    return Verdict::Reject;
}

} // namespace sipua
