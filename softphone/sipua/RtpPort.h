#pragma once
/// The bridge port of one call: RTP in and out through one codec.

#include "AudioCodec.h"
#include "MediaPort.h"
#include "SampleRing.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

struct rtp_sock;
struct rtp_header;
struct mbuf;
struct telev;
struct sa;

namespace sipua {

/// Encodes what the bridge gives it and sends it to the peer; decodes what
/// the peer sends (arriving on the stack's thread) for the bridge to take.
class RtpPort : public MediaPort {
public:
    /// `remote` is "ip:port" text; `televPt` -1 when the peer has no
    /// telephone events.
    RtpPort(struct rtp_sock* rtp, const struct sa* remote, std::unique_ptr<AudioCodec> codec,
        int payloadType, int televPt);
    ~RtpPort() override;

    bool Valid() const { return m_mb != nullptr && m_codec != nullptr; }
    void SetSending(bool send) { m_sending = send; }
    bool IsSending() const { return m_sending; }

    bool GetFrame(int16_t* out) override;
    void PutFrame(const int16_t* in) override;

    /// On the stack's thread: a packet from `src`. Only the peer's address
    /// and port (the ones its SDP named) are heard. Answers the DTMF digit that ended
    /// with it, or 0.
    int Receive(const struct sa* src, const struct rtp_header* hdr, struct mbuf* mb);
    /// Packets refused because they came from another address or port.
    uint64_t ForeignPackets() const { return m_foreignPackets; }
    /// Queues DTMF digits as telephone events; false without telephone events.
    bool SendDigits(const std::string& digits);

private:
    struct rtp_sock* m_rtp;
    struct sa* m_remote;
    std::unique_ptr<AudioCodec> m_codec;
    int m_pt;
    int m_televPt;
    struct mbuf* m_mb = nullptr;
    struct telev* m_telev = nullptr;
    std::mutex m_televLock;
    uint32_t m_ts = 0;
    uint32_t m_televTs = 0;
    bool m_marker = true;
    std::atomic<bool> m_sending{true};
    SampleRing m_ring;
    int16_t m_decoded[kFrameSamples * 4];
    int m_lastTelevEvent = -1;
    std::atomic<uint64_t> m_foreignPackets{0};
};

} // namespace sipua
