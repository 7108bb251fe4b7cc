#pragma once
/// Builds the SDP of a call: the audio line from the codec priorities and,
/// for a video call, the H.264 video line.

#include "CodecRegistry.h"

#include <vector>

struct sdp_session;
struct sdp_media;
struct sa;

namespace sipua {

/// Telephone events ride on this payload type.
constexpr int kTelephoneEventPt = 101;

/// One call's SDP session: an audio line with the offered codecs in
/// priority order and telephone events; the direction says hold or not.
class SdpBuilder {
public:
    SdpBuilder() = default;
    ~SdpBuilder();
    SdpBuilder(const SdpBuilder&) = delete;
    SdpBuilder& operator=(const SdpBuilder&) = delete;

    /// Creates the session for `laddr` with the audio line on `rtpPort` and,
    /// when `videoPort` is not 0, a video line there (payload type 98,
    /// "H264/90000", sendrecv). The video codec never enters the audio line.
    bool Create(const struct sa* laddr, uint16_t rtpPort, const std::vector<CodecEntry>& codecs,
        uint16_t videoPort = 0);
    /// After the peer's offer is decoded: a video line it offers without
    /// H.264 under payload type 98 is refused in our answer (port 0) rather
    /// than answered with a format no stream would run; a later offer with it
    /// takes the line up again.
    void OfferDecoded();
    /// sendrecv, or sendonly while we hold the call.
    void SetHold(bool hold);
    struct sdp_session* Session() const { return m_session; }
    struct sdp_media* Audio() const { return m_audio; }
    /// The video line, or null for an audio call.
    struct sdp_media* Video() const { return m_video; }

private:
    struct sdp_session* m_session = nullptr;
    struct sdp_media* m_audio = nullptr;
    struct sdp_media* m_video = nullptr;
};

} // namespace sipua
