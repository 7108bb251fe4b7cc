#pragma once
/// Peer-video signalling: the call media type and video indicators the
/// user agent reads; the video module itself comes later.

/// 0 no video, 1 peer video, 2 direct audio call, 3 counted as video.
enum { CALLTYPE_NONE = 0, CALLTYPE_P2P_VIDEO = 1, CALLTYPE_DIRECT_AUDIO = 2, CALLTYPE_VIDEO_OTHER = 3 };

void SetCallMediaType(int type);
int GetCallMediaType();
void SetVideoCallIndicator(int value);
int GetVideoCallIndicator();

/// Starts the video additions of the stack; answers true (nothing to start yet).
bool StartVideoModule();
/// Destroys the video mutex of the video stream (at stack tear-down).
void DestroyVideoMutex();
/// Starts the peer video stream of a confirmed call (video calls only).
void StartVideoStream(int callId);
