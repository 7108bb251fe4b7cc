#pragma once
// camlink: the softphone's video windows. The local side runs the camera
// (a preview inside a window of the client and a callback per captured
// I420 frame); the remote side draws decoded YUY2 frames inside another
// window of the client. Window handles are X window ids.
//
// For the video stream, two calls are all it needs: LocalVideo_DataCallBack
// receives every captured frame on the capture thread (the data is only
// valid during the call), and RemoteVideo_DeliverSample draws one decoded
// frame of the size given to RemoteVideo_Satrt (copied before it returns).

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned long CamlinkWindow;
/// Called once per captured frame, on the capture thread, with the frame's bytes.
typedef void (*CamlinkFrameCallback)(const unsigned char* data, int length);

#define CAMLINK_E_FAIL ((int)0x80004005)

void LocalVideo_Init(void);
int LocalVideo_SetVideoWindow(CamlinkWindow owner, int x, int y, int width, int height);
void LocalVideo_Start(int width, int height, int frameRate);
void LocalVideo_DataCallBack(CamlinkFrameCallback callback);
int LocalVideo_Run(void);
int LocalVideo_Stop(void);
void LocalVideo_HideWindow(void);
int LocalVideo_GetResolution(int* width, int* height);
void LocalVideo_Destroy(void);
void Load_LocalVideo(void);
void UnLoad_LocalVideo(void);

void RemoteVideo_Init(void);
void RemoteVideo_SetVideoWindow(CamlinkWindow owner, int x, int y, int width, int height);
int RemoteVideo_Satrt(int width, int height);
int RemoteVideo_Run(void);
int RemoteVideo_Stop(void);
void RemoteVideo_HideWindow(void);
void RemoteVideo_DeliverSample(const unsigned char* data, int length);
void RemoteVideo_Destroy(void);
int IsSameResolution(const int* byteCount);
void Load_RemoteVideo(void);
void UnLoad_RemoteVideo(void);

#ifdef __cplusplus
}
#endif
