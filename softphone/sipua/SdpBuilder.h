#pragma once
/// Builds the audio SDP of a call from the codec priorities.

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

    /// Creates the session for `laddr` with the audio line on `rtpPort`.
    bool Create(const struct sa* laddr, uint16_t rtpPort, const std::vector<CodecEntry>& codecs);
    /// sendrecv, or sendonly while we hold the call.
    void SetHold(bool hold);
    struct sdp_session* Session() const { return m_session; }
    struct sdp_media* Audio() const { return m_audio; }

private:
    struct sdp_session* m_session = nullptr;
    struct sdp_media* m_audio = nullptr;
};

} // namespace sipua
