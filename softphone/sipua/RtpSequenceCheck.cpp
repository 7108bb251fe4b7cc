// RTP sequence check of the receive paths.
#include "RtpSequenceCheck.h"

#include <algorithm>

namespace sipua {

void RtpSequenceCheck::Init(uint16_t seq)
{
    m_maxSeq = static_cast<uint16_t>(seq - 1);
    m_badSeq = kSeqMod + 1;
    m_probation = kMinSequential;
}

void RtpSequenceCheck::Validate(uint16_t seq)
{
    m_validated = true;
    m_cycles = 0;
    m_baseSeq = seq;
    m_received = 1;
    m_expectedPrior = 0;
    m_receivedPrior = 0;
}

RtpSequenceCheck::LossFigures RtpSequenceCheck::NextLossFigures()
{
    LossFigures figures;
    if (!m_validated)
        return figures;
    figures.extendedHighestSeq = m_cycles + m_maxSeq;
    const uint32_t expected = figures.extendedHighestSeq - m_baseSeq + 1;
    const int64_t lost = static_cast<int64_t>(expected) - m_received;
    figures.cumulativeLost = static_cast<int32_t>(std::clamp<int64_t>(lost, -0x800000, 0x7fffff));
    const uint32_t expectedInterval = expected - m_expectedPrior;
    const uint32_t receivedInterval = m_received - m_receivedPrior;
    m_expectedPrior = expected;
    m_receivedPrior = m_received;
    const int64_t lostInterval = static_cast<int64_t>(expectedInterval) - receivedInterval;
    if (expectedInterval != 0 && lostInterval > 0)
        figures.fractionLost = static_cast<uint8_t>((lostInterval << 8) / expectedInterval);
    return figures;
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
        m_validated = false; // its figures start when its probation ends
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
            if (m_probation == 0)
                Validate(seq);
            return Verdict::Accept;
        }
        m_probation = kMinSequential - 1;
        m_maxSeq = seq;
        return Verdict::Reject;
    }
    if (ahead == 0) {
        ++m_received; // it arrived, as the reports count it
        return Verdict::Reject; // duplicate
    }
    if (ahead < kMaxDropout) {
        if (seq < m_maxSeq)
            m_cycles += kSeqMod; // the sequence wrapped
        m_maxSeq = seq; // in order, perhaps after a gap (the loss shows in the fragments)
        ++m_received;
        return Verdict::Accept;
    }
    if (ahead <= kSeqMod - kMaxMisorder) {
        if (seq == m_badSeq) {
            // Two packets in sequence after the jump: the sender restarted.
            m_maxSeq = seq;
            m_badSeq = kSeqMod + 1;
            Validate(seq);
            return Verdict::Restart;
        }
        m_badSeq = (static_cast<uint32_t>(seq) + 1) & (kSeqMod - 1);
        return Verdict::Reject;
    }
    // Late: there is no jitter buffer to put it back in order, and the
    // fragments after it were handled already. It still arrived.
    ++m_received;
    return Verdict::Reject;
}

} // namespace sipua
