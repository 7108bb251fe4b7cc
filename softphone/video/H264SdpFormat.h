#pragma once
/// Which format of a peer's video line the H.264 codec can take.

struct sdp_media;
struct sdp_format;

namespace sipua {

/// The peer's H.264 format under payload type 98, the only one the video
/// codec takes (an offer may list H.264 under other payload types too), or
/// null.
const struct sdp_format* PeerH264Format(const struct sdp_media* video);

} // namespace sipua
