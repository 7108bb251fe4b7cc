// H.264 decoder over openh264: one frame in, a YUY2 picture out.
#include "AvcUnpack.h"

#include <wels/codec_api.h>

#include <cstring>
#include <mutex>

namespace {

/// The process's one decoder, as the C entry points require.
struct Decoder {
    // Held through decoding and conversion alike, because the decoded planes belong to the decoder
    // and last only until its next call or its release.
    std::mutex lock;
    ISVCDecoder* svc = nullptr;
    int width = 0;
    int height = 0;

    // The caller holds `lock`. A null `svc` afterwards makes Decoder_video answer -1.
    void Close()
    {
        if (svc) {
            svc->Uninitialize();
            WelsDestroyDecoder(svc);
            svc = nullptr;
        }
        width = height = 0;
    }
};

Decoder& TheDecoder()
{
    static Decoder decoder;
    return decoder;
}

/// Planar 4:2:0 to packed Y U Y V, two pixels sharing one chroma pair.
void I420ToYuy2(unsigned char* const planes[3], const int strides[2], int width, int height, unsigned char* out)
{
    for (int row = 0; row < height; ++row) {
        // Source rows are `strides` apart, which may be wider than the picture, while output rows
        // are packed at width * 2 bytes. Rows 0 and 1 both read chroma row 0, rows 2 and 3 chroma
        // row 1.
        const unsigned char* y = planes[0] + row * strides[0];
        const unsigned char* u = planes[1] + (row / 2) * strides[1];
        const unsigned char* v = planes[2] + (row / 2) * strides[1];
        unsigned char* dst = out + row * width * 2;
        for (int col = 0; col < width; col += 2) {
            // Pixels 0 and 1 become Y0 U0 Y1 V0. Reading `col + 1` stays inside the row because
            // InitDecoder accepts even widths only.
            dst[0] = y[col];
            dst[1] = u[col / 2];
            dst[2] = y[col + 1];
            dst[3] = v[col / 2];
            dst += 4;
        }
    }
}

} // namespace

// Any earlier decoder is closed first, so a failed call leaves none at all.
extern "C" int InitDecoder(int width, int height)
{
    Decoder& d = TheDecoder();
    std::lock_guard<std::mutex> guard(d.lock);
    d.Close();
    if (width < 16 || height < 16 || width > 1920 || height > 1088 || width % 2 || height % 2)
        return -1;
    if (WelsCreateDecoder(&d.svc) != 0 || !d.svc)
        return -1;
    int traceLevel = WELS_LOG_ERROR;
    d.svc->SetOption(DECODER_OPTION_TRACE_LEVEL, &traceLevel);
    SDecodingParam param;
    std::memset(&param, 0, sizeof(param));
    param.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_AVC;
    // A damaged frame yields no picture rather than a patched-up one.
    param.eEcActiveIdc = ERROR_CON_DISABLE;
    if (d.svc->Initialize(&param) != 0) {
        d.Close();
        return -1;
    }
    // The size is not passed to the decoder; Decoder_video compares each decoded picture with it.
    d.width = width;
    d.height = height;
    return 0;
}

extern "C" int Decoder_video(const unsigned char* data, int length, unsigned char* picture, int* pictureSize)
{
    // Cleared before the checks, so the early returns below also report no picture.
    if (pictureSize)
        *pictureSize = 0;
    Decoder& d = TheDecoder();
    std::lock_guard<std::mutex> guard(d.lock);
    if (!d.svc || !data || length <= 0 || !picture)
        return -1;
    unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    SBufferInfo info;
    std::memset(&info, 0, sizeof(info));
    const DECODING_STATE state = d.svc->DecodeFrameNoDelay(data, length, planes, &info);
    if (state != dsErrorFree)
        return -1;
    // No picture ready is not an error: the answer is 0 and the stored size stays 0, which is how
    // the caller tells it from a delivered picture.
    if (info.iBufferStatus != 1 || !planes[0] || !planes[1] || !planes[2])
        return 0;
    // A peer's picture of another size would not fit the caller's buffer.
    if (info.UsrData.sSystemBuffer.iWidth != d.width || info.UsrData.sSystemBuffer.iHeight != d.height)
        return 0;
    const int strides[2] = {info.UsrData.sSystemBuffer.iStride[0], info.UsrData.sSystemBuffer.iStride[1]};
    I420ToYuy2(planes, strides, d.width, d.height, picture);
    // Two bytes per pixel: 614400 for 640x480.
    if (pictureSize)
        *pictureSize = d.width * d.height * 2;
    return 0;
}

extern "C" void DecorderRelease(void)
{
    Decoder& d = TheDecoder();
    std::lock_guard<std::mutex> guard(d.lock);
    d.Close();
}
