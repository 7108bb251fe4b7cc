#pragma once
/* The decoder library libavcunpack.so: YUY2 pictures from H.264 frames.
   One decoder per process; the entry points have C linkage so the
   softphone can look them up by name. */
#ifdef __cplusplus
extern "C" {
#endif

/* Prepares the decoder for pictures of width x height; answers 0 or -1. */
int InitDecoder(int width, int height);

/* Decodes one encoded frame (`length` bytes). When it yields a picture of
   the size given to InitDecoder, writes it as YUY2 (width * height * 2
   bytes) to `picture` and stores that size; otherwise stores 0 and leaves
   `picture` alone. Answers 0, or -1 when the bytes did not decode. */
int Decoder_video(const unsigned char* data, int length, unsigned char* picture, int* pictureSize);

/* Releases the decoder. */
void DecorderRelease(void);

#ifdef __cplusplus
}
#endif
