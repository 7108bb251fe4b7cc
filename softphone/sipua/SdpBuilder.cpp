// SDP builder over libre's offer/answer session.
#include "SdpBuilder.h"

#include "H264Codec.h"
#include "H264SdpFormat.h"
#include "ReHeaders.h"

#include <string>

namespace sipua {

namespace {
/// The video line announces 90000 although the codec runs at 9000: peers
/// of this system expect exactly this text.
constexpr uint32_t kVideoSdpClockRate = 90000;
}

// Only the session is released, because both media lines belong to it. mem_deref() accepts null,
// so an object that never reached Create() can be destroyed too.
SdpBuilder::~SdpBuilder()
{
    mem_deref(m_session);
}

bool SdpBuilder::Create(const struct sa* laddr, uint16_t rtpPort, const std::vector<CodecEntry>& codecs,
    uint16_t videoPort)
{
    // Create() may run again on the same object: the old session goes first, and both line
    // pointers are cleared because they pointed into it.
    m_session = static_cast<struct sdp_session*>(mem_deref(m_session));
    m_audio = nullptr;
    m_video = nullptr;
    if (sdp_session_alloc(&m_session, laddr) != 0)
        return false;
    if (sdp_media_add(&m_audio, m_session, "audio", rtpPort, "RTP/AVP") != 0)
        return false;
    for (const auto& c : codecs) {
        // A priority of 0 or less switches a codec off.
        if (c.priority <= 0 || c.payloadType == H264Codec::kPayloadType)
            continue;
        const std::string pt = std::to_string(c.payloadType);
        // Formats are appended, so the peer sees them in the order of `codecs`; the caller has to
        // pass the list already sorted.
        if (sdp_format_add(nullptr, m_audio, false, pt.c_str(), c.name.c_str(), c.clockRate, 1,
                nullptr, nullptr, nullptr, false, nullptr) != 0)
            return false;
    }
    const std::string tel = std::to_string(kTelephoneEventPt);
    sdp_format_add(nullptr, m_audio, false, tel.c_str(), "telephone-event", 8000, 1,
        nullptr, nullptr, nullptr, false, "0-15");
    sdp_media_set_ldir(m_audio, SDP_SENDRECV);
    if (videoPort == 0)
        return true;
    if (sdp_media_add(&m_video, m_session, "video", videoPort, "RTP/AVP") != 0)
        return false;
    const std::string videoPt = std::to_string(H264Codec::kPayloadType);
    if (sdp_format_add(nullptr, m_video, false, videoPt.c_str(), "H264", kVideoSdpClockRate, 1, nullptr, nullptr,
            nullptr, false, nullptr) != 0)
        return false;
    sdp_media_set_ldir(m_video, SDP_SENDRECV);
    return true;
}

void SdpBuilder::OfferDecoded()
{
    // `false` asks for the peer's formats. An offer without a video line leaves that list empty,
    // and our line is then not touched.
    const bool offersVideo = m_video && list_head(sdp_media_format_lst(m_video, false)) != nullptr;
    if (offersVideo)
        sdp_media_set_disabled(m_video, PeerH264Format(m_video) == nullptr);
}

void SdpBuilder::SetHold(bool hold)
{
    // Before Create() there is no line to change. The new direction reaches the peer only with the
    // next SDP encoded from this session.
    if (m_audio)
        sdp_media_set_ldir(m_audio, hold ? SDP_SENDONLY : SDP_SENDRECV);
}

} // namespace sipua
