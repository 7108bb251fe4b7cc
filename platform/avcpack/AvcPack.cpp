// H.264 encoder over openh264: I420 in, an Annex B access unit out.
#include "AvcPack.h"

#include <wels/codec_api.h>

#include <chrono>
#include <cstring>
#include <mutex>

namespace {

constexpr float kFrameRate = 25.0f;
constexpr int kBitrate = 400000;
/// Key frames at least this often, whatever rate the frames come at.
constexpr auto kKeyFrameEvery = std::chrono::seconds(1);

/// The process's one encoder, as the C entry points require.
struct Encoder {
    // Held by each entry point until it returns, so a release on one thread cannot destroy the
    // encoder while another is inside EncodeFrame.
    std::mutex lock;
    ISVCEncoder* svc = nullptr;
    int width = 0;
    int height = 0;
    long long timestampMs = 0;
    // The clock's zero point stands for no key frame delivered since Open.
    std::chrono::steady_clock::time_point lastKey;

    // The caller holds `lock`. Leaving `svc` null makes a second call harmless and is what
    // x264Encoder tests for.
    void Close()
    {
        if (svc) {
            svc->Uninitialize();
            WelsDestroySVCEncoder(svc);
            svc = nullptr;
        }
        width = height = 0;
    }
};

Encoder& TheEncoder()
{
    static Encoder encoder;
    return encoder;
}

// Expects a closed encoder and the lock held. On failure `svc` may already exist without being set
// up, so x264Init calls Close afterwards; the size is stored only once setup has succeeded.
bool Open(Encoder& e, int width, int height)
{
    if (WelsCreateSVCEncoder(&e.svc) != 0 || !e.svc)
        return false;
    // Only errors reach stderr: the rate-control notice at start is expected.
    int traceLevel = WELS_LOG_ERROR;
    e.svc->SetOption(ENCODER_OPTION_TRACE_LEVEL, &traceLevel);
    SEncParamExt param;
    e.svc->GetDefaultParams(&param);
    param.iUsageType = CAMERA_VIDEO_REAL_TIME;
    param.fMaxFrameRate = kFrameRate;
    param.iPicWidth = width;
    param.iPicHeight = height;
    param.iTargetBitrate = kBitrate;
    param.iRCMode = RC_BITRATE_MODE;
    param.bEnableFrameSkip = false;
    // Counted in frames, so it lasts one second only at the nominal rate. At 10 pictures a second,
    // 25 frames take 2.5 seconds, hence the clock check in x264Encoder.
    param.uiIntraPeriod = static_cast<unsigned int>(kFrameRate);
    param.iSpatialLayerNum = 1;
    param.iTemporalLayerNum = 1;
    param.iMultipleThreadIdc = 1;
    param.sSpatialLayers[0].iVideoWidth = width;
    param.sSpatialLayers[0].iVideoHeight = height;
    param.sSpatialLayers[0].fFrameRate = kFrameRate;
    param.sSpatialLayers[0].iSpatialBitrate = kBitrate;
    param.sSpatialLayers[0].sSliceArgument.uiSliceMode = SM_SINGLE_SLICE;
    if (e.svc->InitializeExt(&param) != 0)
        return false;
    int format = videoFormatI420;
    e.svc->SetOption(ENCODER_OPTION_DATAFORMAT, &format);
    e.width = width;
    e.height = height;
    e.timestampMs = 0;
    e.lastKey = {};
    return true;
}

} // namespace

// The old encoder goes before the size is checked, so a refused size leaves none and x264Encoder
// answers 0 until a later call succeeds.
extern "C" int x264Init(int width, int height)
{
    Encoder& e = TheEncoder();
    std::lock_guard<std::mutex> guard(e.lock);
    e.Close();
    // Even sizes only: the chroma planes are half the picture each way.
    if (width < 16 || height < 16 || width > 1920 || height > 1088 || width % 2 || height % 2)
        return -1;
    if (!Open(e, width, height)) {
        e.Close();
        return -1;
    }
    return 0;
}

extern "C" int x264Encoder(const unsigned char* picture, unsigned char* out, int* frameType)
{
    if (frameType)
        *frameType = 0;
    Encoder& e = TheEncoder();
    std::lock_guard<std::mutex> guard(e.lock);
    if (!e.svc || !picture || !out)
        return 0;
    const auto now = std::chrono::steady_clock::now();
    // `lastKey` moves only when a key frame really comes out, so after a failed encode the request
    // is still due on the next picture.
    if (e.lastKey != std::chrono::steady_clock::time_point{} && now - e.lastKey >= kKeyFrameEvery)
        e.svc->ForceIntraFrame(true);

    SSourcePicture pic;
    std::memset(&pic, 0, sizeof(pic));
    pic.iColorFormat = videoFormatI420;
    pic.iPicWidth = e.width;
    pic.iPicHeight = e.height;
    pic.iStride[0] = e.width;
    pic.iStride[1] = pic.iStride[2] = e.width / 2;
    auto* y = const_cast<unsigned char*>(picture);
    pic.pData[0] = y;
    // The planes lie back to back without padding. For 640x480, U starts at byte 307200, V at
    // 384000, and the picture ends at 460800.
    pic.pData[1] = y + e.width * e.height;
    pic.pData[2] = pic.pData[1] + (e.width / 2) * (e.height / 2);
    pic.uiTimeStamp = e.timestampMs;
    // A nominal step of 40 ms, not the capture time; it advances even when the encode below fails.
    e.timestampMs += static_cast<long long>(1000 / kFrameRate);

    SFrameBSInfo info;
    std::memset(&info, 0, sizeof(info));
    if (e.svc->EncodeFrame(&pic, &info) != cmResultSuccess)
        return 0;
    if (info.eFrameType == videoFrameTypeSkip || info.eFrameType == videoFrameTypeInvalid)
        return 0;

    // The room the header asks of the caller, 1228800 bytes for 640x480.
    const size_t room = static_cast<size_t>(e.width) * e.height * 4;
    size_t size = 0;
    for (int l = 0; l < info.iLayerNum; ++l) {
        const SLayerBSInfo& layer = info.sLayerInfo[l];
        // A layer's NAL units lie back to back in `pBsBuf`, so their summed lengths are the bytes
        // to copy.
        size_t layerSize = 0;
        for (int n = 0; n < layer.iNalCount; ++n)
            layerSize += static_cast<size_t>(layer.pNalLengthInByte[n]);
        if (size + layerSize > room)
            return 0; // cannot happen at this bit rate; never overrun the caller
        std::memcpy(out + size, layer.pBsBuf, layerSize);
        size += layerSize;
    }
    // Only an IDR frame counts: decoding can start there without earlier frames.
    const bool key = info.eFrameType == videoFrameTypeIDR;
    if (key)
        e.lastKey = now;
    if (frameType)
        *frameType = key ? AVC_FRAME_TYPE_KEY : AVC_FRAME_TYPE_DELTA;
    return static_cast<int>(size);
}

extern "C" void x264Release(void)
{
    Encoder& e = TheEncoder();
    std::lock_guard<std::mutex> guard(e.lock);
    e.Close();
}
