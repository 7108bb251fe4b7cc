#pragma once
/// The peer video stream of a call: captured pictures encoded, cut into
/// fragments and sent as RTP payload type 98 on the call's video transport;
/// received fragments handed to the receive path. The short payloads
/// "INVITE" and "OK" carry the start-up handshake on the same stream.

#include "H264Codec.h"
#include "RtcpReporter.h"
#include "UniqueFd.h"
#include "VideoReceiver.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

struct rtp_sock;
struct rtp_header;
struct rtcp_msg;
struct mbuf;
struct sa;

namespace sipua {

class VideoStream {
public:
    /// Pause between two fragments of a frame, to soften bursts.
    static constexpr std::chrono::milliseconds kFragmentPacing{2};
    /// Time between two RTCP reports of the stream.
    static constexpr std::chrono::milliseconds kReportInterval{5000};

    /// Sends on `rtp` (not owned; it outlives the stream) to `remote`. The
    /// codec libraries are looked for in `codecFolder`.
    VideoStream(struct rtp_sock* rtp, const struct sa& remote, int width, int height,
        const std::string& codecFolder = H264Codec::ProgramFolder());
    ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    /// Both directions run; the sending side stops dropping frames.
    void Start();
    /// The sending side drops every frame until the next Start.
    void PauseSending();
    bool IsSendingPaused() const { return m_sendingPaused; }

    /// Encodes one captured I420 picture and sends its fragments. Answers
    /// false for a picture that could not be encoded or sent (dropped
    /// frames while paused answer true).
    bool PutFrame(const uint8_t* picture, size_t size);
    /// Sends a control payload ("INVITE" or "OK").
    bool SendRaw(const void* bytes, size_t size);
    /// On the stack's thread: one RTP packet of the stream from `src`; only
    /// the negotiated peer's address and port are heard.
    void Receive(const struct sa* src, const struct rtp_header* hdr, struct mbuf* mb);
    /// RTP and RTCP packets refused because they came from another address
    /// or port than the peer's.
    uint64_t ForeignPackets() const { return m_foreignPackets; }

    /// Sends an RTCP report to `rtcpPeer` every `interval` from the
    /// transport's RTCP port: a sender report while the stream sends, a
    /// receiver report otherwise, each with the reception figures of the
    /// peer's source once it has some. On the stack's thread: the reports
    /// leave from a descriptor of the stream's own, as the stack's socket
    /// is the stack thread's alone.
    void StartReports(const struct sa& rtcpPeer, std::chrono::milliseconds interval = kReportInterval);
    /// Ends the reports with a last one carrying BYE; none follows. Called
    /// by the destructor too.
    void StopReports();
    /// On the stack's thread: an RTCP packet from `src`; the sender reports
    /// of the peer's RTCP address and port give the next reports their delay
    /// figures.
    void ReceiveRtcp(const struct sa* src, const struct rtcp_msg* msg);
    uint64_t ReportsSent() const { return m_reportsSent; }

    void SetPictureSink(VideoReceiver::PictureSink sink);
    /// Forgets the receive state (the stream's end).
    void ResetReceive();
    uint32_t FramesSent() const { return m_frameNumber; }
    const VideoReceiver& Receiver() const { return m_receiver; }
    bool CanEncode() { return m_codec.CanEncode(); }

private:
    /// `rtp_send` is not thread-safe: every packet leaves under this lock.
    bool SendPacket(bool marker, uint32_t timestamp, const uint8_t* payload, size_t size);
    /// Builds and sends one RTCP report (on the reporter's thread; it calls
    /// nothing of the stack).
    void SendReport(bool last);

    struct rtp_sock* m_rtp;
    std::unique_ptr<struct sa> m_remote;
    H264Codec m_codec;
    std::mutex m_receiveLock;
    VideoReceiver m_receiver;
    std::mutex m_sendLock;
    struct mbuf* m_packet = nullptr;
    std::vector<uint8_t> m_encoded;
    std::atomic<bool> m_sendingPaused{true};
    std::atomic<uint32_t> m_frameNumber{0};
    std::atomic<uint32_t> m_timestamp{0}; // read by control payloads on other threads
    bool m_marker = true;
    std::atomic<uint64_t> m_foreignPackets{0};
    // Sending figures for the sender reports.
    std::atomic<uint32_t> m_packetsSent{0};
    std::atomic<uint32_t> m_octetsSent{0};
    std::atomic<bool> m_sentSinceReport{false};
    std::atomic<uint64_t> m_reportsSent{0};
    // Set by StartReports before the reporter starts, then only read.
    std::unique_ptr<struct sa> m_rtcpPeer; // read by the stack's thread under m_reporterLock
    UniqueFd m_rtcpFd;                     // a duplicate of the transport's RTCP socket
    uint32_t m_ssrc = 0;
    std::string m_cname;
    std::mutex m_reporterLock;
    std::unique_ptr<RtcpReporter> m_reporter;
};

} // namespace sipua
