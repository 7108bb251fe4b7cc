// Peer-video signalling: indicators, video transports, the pre-listener, and
// the video stream of a confirmed video call with its handshake.
#include "VideoSignalling.h"

#include "H264Codec.h"
#include "H264SdpFormat.h"
#include "ReHeaders.h"
#include "UaLog.h"
#include "VideoStream.h"

#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using sipua::H264Codec;
using sipua::UaLog;
using sipua::VideoStream;

namespace {

std::atomic<int> g_callMediaType{0};
std::atomic<int> g_videoCallIndicator{0};
std::atomic<int> g_videoReady{0};
std::atomic<int> g_videoWidth{176};
std::atomic<int> g_videoHeight{144};

constexpr int kShakeAttempts = 5;
constexpr auto kShakeWait = std::chrono::milliseconds(500);
constexpr int kPortTries = 100;
constexpr int kVideoReceiveBuffer = 16384;
constexpr uint32_t kCaptureTimestampStep = 320;

/// One call slot's video transport.
struct VideoTransport {
    struct rtp_sock* rtp = nullptr;
    uint16_t port = 0;
    int slot = 0;
};

/// The process's peer-video state. The video mutex guards the current
/// stream and every use of it from the capture, handshake and stack threads;
/// the receive path only needs the pointer, so it has its own small lock
/// rather than waiting out a frame being sent.
struct VideoState {
    std::mutex videoMutex;
    std::condition_variable shakeWake;
    std::mutex pointerLock;
    std::shared_ptr<VideoStream> stream;
    int streamCall = -1;
    std::thread shakeThread;
    uint32_t captureTimestamp = 0;

    // Stack objects: created and released on the stack's thread.
    std::vector<std::unique_ptr<VideoTransport>> transports;
    struct sip_lsnr* listener = nullptr;
    VideoDialogFilter filter;

    std::mutex sinkLock;
    RemotePictureSink sink;
};

VideoState& Video()
{
    static VideoState state;
    return state;
}

std::shared_ptr<VideoStream> CurrentForCall(int slot)
{
    VideoState& st = Video();
    std::lock_guard<std::mutex> guard(st.pointerLock);
    return st.streamCall == slot ? st.stream : nullptr;
}

void OnVideoRtp(const struct sa* src, const struct rtp_header* hdr, struct mbuf* mb, void* arg)
{
    auto* transport = static_cast<VideoTransport*>(arg);
    if (auto stream = CurrentForCall(transport->slot))
        stream->Receive(src, hdr, mb);
}

void OnVideoRtcp(const struct sa* src, struct rtcp_msg* msg, void* arg)
{
    auto* transport = static_cast<VideoTransport*>(arg);
    if (auto stream = CurrentForCall(transport->slot))
        stream->ReceiveRtcp(src, msg);
}

bool PreListener(const struct sip_msg* msg, void* /*arg*/)
{
    return video_on_rx_request(msg);
}

void OnRemoteVideoFrame(const uint8_t* picture, size_t size)
{
    VideoState& st = Video();
    std::lock_guard<std::mutex> guard(st.sinkLock);
    if (st.sink)
        st.sink(picture, size);
}

/// Binds RTP at `port` and RTCP at port + 1, moving on by 2 while busy.
std::unique_ptr<VideoTransport> CreateTransport(const struct sa& bind, uint16_t& port, int slot)
{
    auto transport = std::make_unique<VideoTransport>();
    transport->slot = slot;
    for (int tries = 0; tries < kPortTries && !transport->rtp; ++tries) {
        if (rtp_listen(&transport->rtp, IPPROTO_UDP, &bind, port, port + 2, true, &OnVideoRtp, &OnVideoRtcp,
                transport.get()) == 0) {
            transport->port = port;
        } else {
            transport->rtp = nullptr;
        }
        port += 2;
    }
    if (!transport->rtp)
        return nullptr;
    const int fd = udp_sock_fd(static_cast<struct udp_sock*>(rtp_sock(transport->rtp)), AF_INET);
    const int size = kVideoReceiveBuffer;
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)) != 0)
        UaLog(3, "Error setting SO_RCVBUF: %s [%d]", std::strerror(errno), errno);
    return transport;
}

/// Counts the media lines of an SDP body that decodes.
int MediaLines(const struct sip_msg* msg)
{
    struct sdp_session* sess = nullptr;
    struct sa any;
    sa_init(&any, AF_INET);
    if (sdp_session_alloc(&sess, &any) != 0)
        return -1;
    struct mbuf* body = mbuf_alloc(mbuf_get_left(msg->mb));
    int lines = -1;
    if (body && mbuf_write_mem(body, mbuf_buf(msg->mb), mbuf_get_left(msg->mb)) == 0) {
        body->pos = 0;
        if (sdp_decode(sess, body, true) == 0) {
            lines = 0;
            const char* text = reinterpret_cast<const char*>(mbuf_buf(msg->mb));
            const size_t size = mbuf_get_left(msg->mb);
            for (size_t i = 0; i + 1 < size; ++i) {
                if ((i == 0 || text[i - 1] == '\n') && text[i] == 'm' && text[i + 1] == '=')
                    ++lines;
            }
        }
    }
    mem_deref(body);
    mem_deref(sess);
    return lines;
}

/// Sends "INVITE" on the stream until the peer's "OK" starts it, at most
/// five times 500 ms; then the sender starts anyway. Only the stream that is
/// still current is used: it may end meanwhile.
void ShakeHands(VideoStream* mine)
{
    VideoState& st = Video();
    const auto stillMine = [&] { return st.stream.get() == mine && mine->IsSendingPaused(); };
    for (int attempt = 0; attempt < kShakeAttempts; ++attempt) {
        std::unique_lock<std::mutex> lock(st.videoMutex);
        if (!stillMine())
            return;
        mine->SendRaw(sipua::kShakeInvite, 6);
        st.shakeWake.wait_for(lock, kShakeWait, [&] { return !stillMine(); });
    }
    std::lock_guard<std::mutex> lock(st.videoMutex);
    if (st.stream.get() == mine && mine->IsSendingPaused()) {
        UaLog(4, "Video: no handshake answer, sending starts");
        mine->Start();
    }
}

/// Takes the current stream out (the stream's end), under the video mutex.
std::shared_ptr<VideoStream> TakeStream()
{
    VideoState& st = Video();
    std::shared_ptr<VideoStream> taken;
    {
        std::lock_guard<std::mutex> lock(st.videoMutex);
        std::lock_guard<std::mutex> pointer(st.pointerLock);
        taken.swap(st.stream);
        st.streamCall = -1;
        g_videoCallIndicator = 0;
        g_videoReady = 0;
    }
    st.shakeWake.notify_all();
    // The handshake ends at its next look; it never outlives its stream.
    if (st.shakeThread.joinable())
        st.shakeThread.join();
    if (taken) {
        // The reports end with the stream: a last one says BYE, and the
        // transport (kept for the next call) sends nothing more.
        taken->StopReports();
        taken->ResetReceive();
        UaLog(4, "Video: stream ended");
    }
    return taken;
}

} // namespace

void SetCallMediaType(int type)
{
    g_callMediaType = type;
    if (type == CALLTYPE_P2P_VIDEO || type == CALLTYPE_VIDEO_OTHER) {
        g_videoCallIndicator = 1;
    } else {
        g_videoCallIndicator = 0;
        g_videoReady = 0;
    }
}

int GetCallMediaType()
{
    return g_callMediaType;
}

void SetVideoCallIndicator(int value)
{
    g_videoCallIndicator = value;
}

int GetVideoCallIndicator()
{
    return g_videoCallIndicator;
}

int GetVideoReadyIndicator()
{
    return g_videoReady;
}

void SetVideoSize(int width, int height)
{
    g_videoWidth = width;
    g_videoHeight = height;
}

void GetVideoSize(int* width, int* height)
{
    if (width)
        *width = g_videoWidth;
    if (height)
        *height = g_videoHeight;
}

void SetRemotePictureSink(RemotePictureSink sink)
{
    VideoState& st = Video();
    std::lock_guard<std::mutex> guard(st.sinkLock);
    st.sink = std::move(sink);
}

bool StartVideoModule(struct sip* sip, const std::string& bindAddress, int slots, VideoDialogFilter filter)
{
    VideoState& st = Video();
    StopVideoModule();
    st.filter = std::move(filter);
    if (sip_listen(&st.listener, sip, true, &PreListener, nullptr) != 0) {
        UaLog(1, "Error starting pjsua: unable to register the video module");
        return false;
    }
    struct sa bind;
    if (sa_set_str(&bind, bindAddress.empty() ? "0.0.0.0" : bindAddress.c_str(), 0) != 0)
        return false;
    uint16_t port = kVideoBasePort;
    for (int slot = 0; slot < slots; ++slot) {
        auto transport = CreateTransport(bind, port, slot);
        if (!transport) {
            UaLog(1, "Unable to create RTP/RTCP socket");
            StopVideoModule();
            return false;
        }
        st.transports.push_back(std::move(transport));
    }
    return true;
}

void StopVideoModule()
{
    VideoState& st = Video();
    TakeStream();
    for (auto& t : st.transports)
        mem_deref(t->rtp);
    st.transports.clear();
    st.listener = static_cast<struct sip_lsnr*>(mem_deref(st.listener));
    st.filter = nullptr;
}

void EndAnyVideoStream()
{
    TakeStream();
}

uint16_t GetVideoRtpPort(int slot)
{
    VideoState& st = Video();
    if (slot < 0 || static_cast<size_t>(slot) >= st.transports.size())
        return kVideoBasePort;
    return st.transports[static_cast<size_t>(slot)]->port;
}

bool video_on_rx_request(const struct sip_msg* msg)
{
    if (!msg || pl_strcasecmp(&msg->met, "INVITE") != 0 || !msg->mb || mbuf_get_left(msg->mb) == 0)
        return false;
    VideoState& st = Video();
    // Only the current call's dialog, or an INVITE while idle, decides the
    // media type: a second caller's offer (refused as busy) must not.
    if (st.filter && !st.filter(msg))
        return false;
    g_videoCallIndicator = 0;
    SetCallMediaType(CALLTYPE_NONE);
    const int lines = MediaLines(msg);
    if (lines >= 2) {
        g_videoCallIndicator = 1;
        SetCallMediaType(CALLTYPE_P2P_VIDEO);
        UaLog(4, "Video: the offer carries video");
    }
    return false;
}

void StartVideoStream(int callId, const struct sdp_media* video)
{
    const int type = GetCallMediaType();
    if (type != CALLTYPE_P2P_VIDEO && type != CALLTYPE_VIDEO_OTHER)
        return;
    VideoState& st = Video();
    if (callId < 0 || static_cast<size_t>(callId) >= st.transports.size()) {
        UaLog(3, "Video: no call %d for a video stream", callId);
        return;
    }
    const struct sdp_format* format = sipua::PeerH264Format(video);
    const struct sa* raddr = video ? sdp_media_raddr(video) : nullptr;
    if (!format || sdp_media_rport(video) == 0 || !sa_isset(raddr, SA_ALL)) {
        UaLog(3, "Video: call %d has no usable remote video line; it stays an audio call", callId);
        return;
    }
    TakeStream(); // one video stream per process
    int width = 0;
    int height = 0;
    GetVideoSize(&width, &height);
    auto stream = std::make_shared<VideoStream>(st.transports[static_cast<size_t>(callId)]->rtp, *raddr, width, height);
    stream->PauseSending();
    stream->SetPictureSink(&OnRemoteVideoFrame);
    struct sa rtcpPeer;
    sdp_media_raddr_rtcp(video, &rtcpPeer); // the a=rtcp line, else the RTP port + 1
    stream->StartReports(rtcpPeer);
    {
        std::lock_guard<std::mutex> lock(st.videoMutex);
        std::lock_guard<std::mutex> pointer(st.pointerLock);
        st.stream = stream;
        st.streamCall = callId;
        st.captureTimestamp = 0;
        g_videoReady = 1;
        g_videoCallIndicator = 1;
    }
    UaLog(4, "Video: stream created for call %d", callId);
    st.shakeThread = std::thread(&ShakeHands, stream.get());
}

void StopVideoStream(int callId)
{
    VideoState& st = Video();
    {
        std::lock_guard<std::mutex> pointer(st.pointerLock);
        if (st.streamCall != callId || !st.stream)
            return;
    }
    TakeStream();
}

bool VideoStreamRunning(bool* sending)
{
    VideoState& st = Video();
    std::lock_guard<std::mutex> pointer(st.pointerLock);
    if (sending)
        *sending = st.stream && !st.stream->IsSendingPaused();
    return st.stream != nullptr;
}

uint32_t VideoFramesSent()
{
    VideoState& st = Video();
    std::lock_guard<std::mutex> pointer(st.pointerLock);
    return st.stream ? st.stream->FramesSent() : 0;
}

void OnLocalVideoFrame(const uint8_t* data, size_t length)
{
    if (!g_videoReady || !data)
        return;
    VideoState& st = Video();
    std::lock_guard<std::mutex> lock(st.videoMutex);
    if (!st.stream)
        return;
    st.stream->PutFrame(data, length);
    st.captureTimestamp += kCaptureTimestampStep;
}
