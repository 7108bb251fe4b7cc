#pragma once
/// Peer-video signalling: the call media type and video indicators, the
/// video transports of the call slots, the pre-listener that spots video
/// offers, and the video stream of a confirmed video call with its handshake.

#include "VideoPeerSink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct sip;
struct sip_msg;
struct sdp_media;

/// 0 no video, 1 peer video, 2 direct audio call, 3 counted as video.
enum { CALLTYPE_NONE = 0, CALLTYPE_P2P_VIDEO = 1, CALLTYPE_DIRECT_AUDIO = 2, CALLTYPE_VIDEO_OTHER = 3 };

void SetCallMediaType(int type);
int GetCallMediaType();
void SetVideoCallIndicator(int value);
int GetVideoCallIndicator();
/// Set while a video stream exists; captured pictures are sent only then.
int GetVideoReadyIndicator();
/// Picture size of capture, codec and renderer (176 x 144 until the video
/// thread sets 320 x 240).
void SetVideoSize(int width, int height);
void GetVideoSize(int* width, int* height);

/// The first video transport's port; each busy pair moves it on by 2.
constexpr uint16_t kVideoBasePort = 6000;

/// Decides whether a received INVITE may set the media type: it belongs to
/// the current call's dialog, or no call is in progress.
using VideoDialogFilter = std::function<bool(const struct sip_msg* invite)>;

/// On the stack's thread, right after the SIP stack is allocated and before
/// any other listener: registers the pre-listener and creates one video
/// transport per call slot on `bindAddress` ("0.0.0.0" for all). False when
/// a transport cannot be had (the stack must not start).
bool StartVideoModule(struct sip* sip, const std::string& bindAddress, int slots, VideoDialogFilter filter);
/// On the stack's thread: ends any stream, releases transports and listener.
void StopVideoModule();
/// At the phone's end, after the stack's: ends a video stream still running,
/// with its handshake thread.
void EndAnyVideoStream();
/// The local RTP port of a slot's video transport, or kVideoBasePort when
/// the slot has none.
uint16_t GetVideoRtpPort(int slot);

/// The pre-listener: looks at every received request, consumes none. An
/// INVITE with a body sets the media type from its SDP (1 with a second
/// media line, else 0) when the filter lets it.
bool video_on_rx_request(const struct sip_msg* msg);

/// From the CONFIRMED state of a call (stack's thread): for media types 1
/// and 3, starts the video stream on the slot's transport toward the peer's
/// video line (payload type 98 only) and its handshake.
void StartVideoStream(int callId, const struct sdp_media* video);
/// The call's media ends: its video stream (if it has the current one) ends
/// with it; the next stream numbers its frames from 0 again.
void StopVideoStream(int callId);
/// True while a video stream exists; `sending` tells whether its sending
/// side runs (the handshake is over).
bool VideoStreamRunning(bool* sending = nullptr);
/// Frames the current stream has sent (0 without one).
uint32_t VideoFramesSent();

/// The capture callback: one captured I420 picture of the video size.
void OnLocalVideoFrame(const uint8_t* data, size_t length);
