#pragma once
/// The sequence check of received RTP (after RFC 3550, appendix A.1): a new
/// source is taken after a short probation, duplicates and late packets are
/// refused, a large jump is believed only when the packet after it follows
/// it, and then the receive state starts again. It also keeps the figures
/// of the source's reception reports (appendix A.3).

#include <cstdint>

namespace sipua {

class RtpSequenceCheck {
public:
    enum class Verdict {
        Accept,  ///< hand the packet on
        Reject,  ///< duplicate, late, out of probation or an unconfirmed jump
        Restart, ///< the sender started a new sequence: reset what was
                 ///< assembled so far and skip this packet
    };

    /// Packets further ahead than this are a jump, not a loss.
    static constexpr uint16_t kMaxDropout = 3000;
    /// Packets up to this far behind are late; further behind is a jump.
    static constexpr uint16_t kMaxMisorder = 100;
    /// Packets in sequence before a new source is believed.
    static constexpr int kMinSequential = 2;

    /// Loss figures of one reception report.
    struct LossFigures {
        uint32_t extendedHighestSeq = 0; ///< sequence wraps << 16 | highest sequence
        int32_t cumulativeLost = 0;      ///< expected less received, within 24 bits (may be negative)
        uint8_t fractionLost = 0;        ///< lost / expected since the last figures, in 1/256
    };

    Verdict Update(uint32_t ssrc, uint16_t seq);
    /// Back to the state before the first packet.
    void Reset() { *this = RtpSequenceCheck(); }

    uint64_t Rejected() const { return m_rejected; }
    uint64_t Restarts() const { return m_restarts; }

    /// True once a source has passed its probation: only then are there
    /// figures to report.
    bool Validated() const { return m_validated; }
    uint32_t Ssrc() const { return m_ssrc; }
    /// The figures for the next report; the fraction covers the packets
    /// since the previous call.
    LossFigures NextLossFigures();

private:
    static constexpr uint32_t kSeqMod = 1u << 16;

    void Init(uint16_t seq);
    /// The source is believed from `seq` on: the report figures start there.
    void Validate(uint16_t seq);
    Verdict Check(uint16_t seq);

    bool m_started = false;
    uint32_t m_ssrc = 0;
    uint16_t m_maxSeq = 0;
    uint32_t m_badSeq = kSeqMod + 1; // none
    int m_probation = 0;
    uint64_t m_rejected = 0;
    uint64_t m_restarts = 0;
    // Report figures of the validated source.
    bool m_validated = false;
    uint32_t m_cycles = 0; // sequence wraps, shifted by 16
    uint32_t m_baseSeq = 0;
    uint32_t m_received = 0;
    uint32_t m_expectedPrior = 0;
    uint32_t m_receivedPrior = 0;
};

} // namespace sipua
