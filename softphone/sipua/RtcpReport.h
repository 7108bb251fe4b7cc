#pragma once
/// RTCP reports of a receive path (RFC 3550 section 6.4): the interarrival
/// jitter and the peer's last sender report, and the compound packets that
/// carry a reception report block.

#include "RtpSequenceCheck.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sipua {

/// One reception report block, in host order.
struct ReceptionReport {
    uint32_t ssrc = 0;
    RtpSequenceCheck::LossFigures loss;
    uint32_t jitter = 0;           ///< in RTP timestamp units
    uint32_t lastSenderReport = 0; ///< middle 32 bits of the peer's last SR time, 0 without one
    uint32_t delaySinceLastSenderReport = 0; ///< in 1/65536 s, 0 without one
};

/// What the receive path learns for its reports beyond the sequence check.
class ReceptionTiming {
public:
    using Clock = std::chrono::steady_clock;

    /// A packet the sequence check took: its RTP timestamp and its arrival,
    /// both in units of the stream's clock.
    void Arrived(uint32_t rtpTimestamp, uint32_t arrival);
    /// The peer's sender report with its NTP time, received at `now`.
    void SenderReportReceived(uint32_t ntpSeconds, uint32_t ntpFraction, Clock::time_point now);
    /// A new sequence: the jitter starts again (the peer's SR still stands).
    void RestartJitter() { m_haveTransit = false; m_jitter16 = 0; }
    void Reset() { *this = ReceptionTiming(); }

    uint32_t Jitter() const { return m_jitter16 >> 4; }
    /// The block for the next report; none before the source is validated.
    std::optional<ReceptionReport> NextReport(RtpSequenceCheck& sequence, Clock::time_point now) const;

private:
    bool m_haveTransit = false;
    uint32_t m_lastTransit = 0;
    uint32_t m_jitter16 = 0; // the jitter times 16, as appendix A.8 keeps it
    std::optional<uint32_t> m_lastSenderReport;
    Clock::time_point m_senderReportArrival;
};

/// The sender side of a report, present while the stream sends.
struct SenderFigures {
    uint32_t ntpSeconds = 0;
    uint32_t ntpFraction = 0;
    uint32_t rtpTimestamp = 0;
    uint32_t packets = 0;
    uint32_t octets = 0;
};

/// The NTP time of the wall clock now.
SenderFigures NtpNow();

/// A compound RTCP packet: a sender report (when `sender` is given) or a
/// receiver report with `block` when given, the SDES with `cname`, and a
/// BYE when `bye`.
std::vector<uint8_t> EncodeRtcpReport(uint32_t ownSsrc, const std::optional<SenderFigures>& sender,
    const std::optional<ReceptionReport>& block, const std::string& cname, bool bye);

} // namespace sipua
