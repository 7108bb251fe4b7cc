#pragma once
/* The encoder library libavcpack.so: H.264 frames from captured I420
   pictures. One encoder per process; the entry points have C linkage so the
   softphone can look them up by name. */
#ifdef __cplusplus
extern "C" {
#endif

/* The frame type an encode reports for a frame decoding can start from. */
enum { AVC_FRAME_TYPE_KEY = 5, AVC_FRAME_TYPE_DELTA = 1 };

/* Prepares the encoder for I420 pictures of width x height; answers 0, or
   -1 for a size it cannot encode. A second call starts over. */
int x264Init(int width, int height);

/* Encodes one I420 picture (width * height * 3 / 2 bytes) into `out`, which
   holds at least width * height * 4 bytes. Answers the encoded size (0 when
   nothing was produced) and stores the frame type: 5 for a key frame. A key
   frame comes first and at least once a second. */
int x264Encoder(const unsigned char* picture, unsigned char* out, int* frameType);

/* Releases the encoder. */
void x264Release(void);

#ifdef __cplusplus
}
#endif
