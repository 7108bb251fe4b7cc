// sipagent: the softphone program. It ends stale copies of itself, serves one
// client of this user on 127.0.0.1:8889 and ends when that client is gone or
// the host program has ended.
#include "AgentLog.h"
#include "ClientRegistry.h"
#include "CommandServer.h"
#include "ProcessScan.h"
#include "VideoPeerSink.h"
#include "VideoSignalling.h"
#include "VideoThread.h"
#include "camlink.h"
#include "phoneimpl.h"

#include <csignal>

namespace {

/// Captured pictures of the local camera go to the peer video stream.
void CaptureToStream(const unsigned char* data, int length)
{
    if (length > 0)
        OnLocalVideoFrame(data, static_cast<size_t>(length));
}

/// Joins the video windows and the peer video stream.
void JoinVideo()
{
    VideoThread& thread = VideoThread::Instance();
    thread.Start();
    SetVideoSize(thread.PictureWidth(), thread.PictureHeight());
    thread.SetCaptureCallback(CaptureToStream);
    SetRemotePictureSink([](const uint8_t* picture, size_t size) {
        RemoteVideo_DeliverSample(picture, static_cast<int>(size));
    });
}

} // namespace

int main(int /*argc*/, char** /*argv*/)
{
    std::signal(SIGPIPE, SIG_IGN);
    sipagent::KillAnotherProcess();
    JoinVideo();
    sipagent::RunCommandServer(sipagent::kCommandPort);
    phoneimpl::ShutdownPhone();
    SetRemotePictureSink(nullptr);
    VideoThread::Instance().Shutdown();
    sipagent::ClientRegistry::Instance().StopWatchdogs();
    sipagent::WriteLog("\n【sipagent】 sipagent  退出  \n\n");
    return 0;
}
