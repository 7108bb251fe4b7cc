// The peer's H.264 format in an SDP video line.
#include "H264SdpFormat.h"

#include "H264Codec.h"
#include "ReHeaders.h"

namespace sipua {

const struct sdp_format* PeerH264Format(const struct sdp_media* video)
{
    if (!video)
        return nullptr;
    for (struct le* le = list_head(sdp_media_format_lst(video, false)); le; le = le->next) {
        const auto* format = static_cast<const struct sdp_format*>(le->data);
        if (H264Codec::Accepts(format->pt) && format->name && str_casecmp(format->name, "H264") == 0)
            return format;
    }
    return nullptr;
}

} // namespace sipua
