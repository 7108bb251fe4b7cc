// Reception figures and compound RTCP packets of a receive path.
#include "RtcpReport.h"

namespace sipua {

namespace {

// Gathers the timing figures of a receive path and encodes them as compound RTCP packets. Arriving
// packets feed the jitter estimate and sender reports leave their NTP time; NextReport joins both
// with the sequence check's loss figures into one block. EncodeRtcpReport writes it through a
// writer that appends big-endian words to one vector. ReceptionTiming takes no lock, so callers
// must serialise access to it.
constexpr uint8_t kSenderReport = 200;
constexpr uint8_t kReceiverReport = 201;
constexpr uint8_t kSourceDescription = 202;
constexpr uint8_t kBye = 203;
constexpr uint8_t kCname = 1;
constexpr uint32_t kNtpUnixOffset = 2208988800u; // seconds from 1900 to 1970

class PacketWriter {
public:
    explicit PacketWriter(std::vector<uint8_t>& out) : m_out(out) {}

    /// Starts a packet; its length is filled in by End.
    void Begin(uint8_t count, uint8_t type)
    {
        m_start = m_out.size();
        m_out.push_back(static_cast<uint8_t>(0x80 | (count & 0x1f)));
        m_out.push_back(type);
        m_out.push_back(0);
        m_out.push_back(0);
    }
    void Word(uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_out.push_back(static_cast<uint8_t>(value >> shift));
    }
    void Byte(uint8_t value) { m_out.push_back(value); }
    void End()
    {
        // Padding by the whole vector's size works because every earlier packet ended on a word
        // boundary. The length is in words less one: an 8-byte receiver report without a block
        // gives 1, with its 24-byte block 7.
        while (m_out.size() % 4 != 0)
            m_out.push_back(0);
        const size_t words = (m_out.size() - m_start) / 4 - 1;
        m_out[m_start + 2] = static_cast<uint8_t>(words >> 8);
        m_out[m_start + 3] = static_cast<uint8_t>(words);
    }

private:
    std::vector<uint8_t>& m_out;
    size_t m_start = 0;
};

void WriteBlock(PacketWriter& w, const ReceptionReport& r)
{
    w.Word(r.ssrc);
    // The count is 24-bit two's complement, so a negative one needs the mask to keep out of the
    // fraction's byte: -1 becomes 0xffffff.
    w.Word(static_cast<uint32_t>(r.loss.fractionLost) << 24
        | (static_cast<uint32_t>(r.loss.cumulativeLost) & 0xffffff));
    w.Word(r.loss.extendedHighestSeq);
    w.Word(r.jitter);
    w.Word(r.lastSenderReport);
    w.Word(r.delaySinceLastSenderReport);
}

} // namespace

void ReceptionTiming::Arrived(uint32_t rtpTimestamp, uint32_t arrival)
{
    const uint32_t transit = arrival - rtpTimestamp;
    if (m_haveTransit) {
        // The unknown offset between the two clocks cancels here, and the unsigned subtraction
        // stays right when a timestamp wraps.
        const int32_t difference = static_cast<int32_t>(transit - m_lastTransit);
        const uint32_t d = static_cast<uint32_t>(difference < 0 ? -static_cast<int64_t>(difference) : difference);
        // Moves the estimate a sixteenth of the way, with rounding: from 0, a difference of 80
        // stores 80 (jitter 5); a following 0 takes off 5 and leaves 75 (jitter 4).
        m_jitter16 += d - ((m_jitter16 + 8) >> 4);
    }
    m_lastTransit = transit;
    m_haveTransit = true;
}

void ReceptionTiming::SenderReportReceived(uint32_t ntpSeconds, uint32_t ntpFraction, Clock::time_point now)
{
    // Seconds 0x12345678 with fraction 0x9abcdef0 give 0x56789abc.
    m_lastSenderReport = (ntpSeconds & 0xffff) << 16 | ntpFraction >> 16;
    m_senderReportArrival = now;
}

std::optional<ReceptionReport> ReceptionTiming::NextReport(RtpSequenceCheck& sequence, Clock::time_point now) const
{
    if (!sequence.Validated())
        return std::nullopt;
    ReceptionReport report;
    report.ssrc = sequence.Ssrc();
    // This also starts a new loss interval in the sequence check, so call NextReport once per
    // report sent.
    report.loss = sequence.NextLossFigures();
    report.jitter = Jitter();
    if (m_lastSenderReport) {
        report.lastSenderReport = *m_lastSenderReport;
        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(now - m_senderReportArrival);
        // A delay of 1.5 s is 1500000 microseconds and becomes 98304.
        report.delaySinceLastSenderReport = static_cast<uint32_t>(delay.count() * 65536 / 1000000);
    }
    return report;
}

SenderFigures NtpNow()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since - seconds);
    SenderFigures figures;
    figures.ntpSeconds = static_cast<uint32_t>(seconds.count()) + kNtpUnixOffset;
    // Scales microseconds to 1/2^32 s: 500000 becomes 0x80000000. The RTP timestamp and counts
    // stay 0 for the caller to fill.
    figures.ntpFraction = static_cast<uint32_t>((static_cast<uint64_t>(micros.count()) << 32) / 1000000);
    return figures;
}

std::vector<uint8_t> EncodeRtcpReport(uint32_t ownSsrc, const std::optional<SenderFigures>& sender,
    const std::optional<ReceptionReport>& block, const std::string& cname, bool bye)
{
    std::vector<uint8_t> out;
    PacketWriter w(out);
    const uint8_t blocks = block ? 1 : 0;
    if (sender) {
        w.Begin(blocks, kSenderReport);
        w.Word(ownSsrc);
        w.Word(sender->ntpSeconds);
        w.Word(sender->ntpFraction);
        w.Word(sender->rtpTimestamp);
        w.Word(sender->packets);
        w.Word(sender->octets);
    } else {
        w.Begin(blocks, kReceiverReport);
        w.Word(ownSsrc);
    }
    if (block)
        WriteBlock(w, *block);
    w.End();

    // One chunk: the CNAME item and the end of the list (a zero byte, then
    // padding to the next word).
    const std::string name = cname.substr(0, 255);
    w.Begin(1, kSourceDescription);
    w.Word(ownSsrc);
    w.Byte(kCname);
    w.Byte(static_cast<uint8_t>(name.size()));
    for (char c : name)
        w.Byte(static_cast<uint8_t>(c));
    // Needed even on a word boundary, where End adds nothing: a two-character name fills 12 bytes,
    // and this zero makes it 16.
    w.Byte(0);
    w.End();

    if (bye) {
        w.Begin(1, kBye);
        w.Word(ownSsrc);
        w.End();
    }
    return out;
}

} // namespace sipua
