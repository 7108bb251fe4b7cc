// The library's exports: one local and one remote object per process, each
// behind its lock.
#include "LocalVideo.h"
#include "RemoteVideo.h"
#include "camlink.h"

#include <mutex>

namespace camlink {
namespace {

// The local lock guards the object's existence and the frame callback; it
// is never held while a pipeline stops, since stopping waits for the
// capture thread, which takes this lock for every frame. Control calls of
// the local side are serialised by their own lock.
std::mutex g_localLock;
// When both local locks are needed, this one is taken first, as in LocalVideo_Init and
// LocalVideo_Destroy; the reverse order could deadlock.
std::mutex g_localControl;
std::unique_ptr<LocalVideo> g_local;

std::mutex g_remoteLock;
std::unique_ptr<RemoteVideo> g_remote;

// The pointer outlives the frame lock taken here only because callers already hold g_localControl,
// which creating and destroying the object also require.
LocalVideo* Local()
{
    std::lock_guard<std::mutex> guard(g_localLock);
    return g_local.get();
}

} // namespace

// Defined here because it needs g_localLock. The callback runs with that lock held, so it must not
// call LocalVideo_DataCallBack or a local control call: they take the same non-recursive mutex,
// and the capture thread would block on itself.
int LocalVideo::OnFrame(const framegrab::MediaSample& sample)
{
    std::lock_guard<std::mutex> guard(g_localLock);
    // An object on its way out reports nothing.
    if (g_local.get() == this && m_callback && sample.data)
        m_callback(sample.data, static_cast<int>(sample.length));
    // A frame with no callback or no data still counts as handled.
    return framegrab::kOk;
}

} // namespace camlink

using namespace camlink;

extern "C" {

// A second call keeps the existing object, with its callback and placement.
void LocalVideo_Init(void)
{
    std::lock_guard<std::mutex> control(g_localControl);
    std::lock_guard<std::mutex> guard(g_localLock);
    if (!g_local)
        g_local = std::make_unique<LocalVideo>();
}

// Returns 1 once the preview is placed. With an object but no running source yet it returns 0, yet
// the placement is kept and the next start applies it.
int LocalVideo_SetVideoWindow(CamlinkWindow owner, int x, int y, int width, int height)
{
    std::lock_guard<std::mutex> control(g_localControl);
    LocalVideo* local = Local();
    return local ? local->SetVideoWindow({owner, x, y, width, height}) : 0;
}

// Reports no result: if no source could be opened, LocalVideo_Run returns CAMLINK_E_FAIL
// afterwards.
void LocalVideo_Start(int width, int height, int frameRate)
{
    std::lock_guard<std::mutex> control(g_localControl);
    if (LocalVideo* local = Local())
        local->Start(width, height, frameRate);
}

// Takes only the frame lock, so it need not wait for a control call that is stopping the pipeline.
// Once it returns, the previous callback is neither running nor called again. Null turns reporting
// off; before LocalVideo_Init the callback is dropped, since the object stores it.
void LocalVideo_DataCallBack(CamlinkFrameCallback callback)
{
    std::lock_guard<std::mutex> guard(g_localLock);
    if (g_local)
        g_local->SetCallback(callback);
}

int LocalVideo_Run(void)
{
    std::lock_guard<std::mutex> control(g_localControl);
    LocalVideo* local = Local();
    return local ? local->Run(true) : CAMLINK_E_FAIL;
}

// Keeps the source open, so LocalVideo_Run can resume it; LocalVideo_Destroy is what releases it.
int LocalVideo_Stop(void)
{
    std::lock_guard<std::mutex> control(g_localControl);
    LocalVideo* local = Local();
    return local ? local->Run(false) : CAMLINK_E_FAIL;
}

void LocalVideo_HideWindow(void)
{
    std::lock_guard<std::mutex> control(g_localControl);
    if (LocalVideo* local = Local())
        local->HideWindow();
}

int LocalVideo_GetResolution(int* width, int* height)
{
    std::lock_guard<std::mutex> control(g_localControl);
    LocalVideo* local = Local();
    return local ? local->GetResolution(width, height) : CAMLINK_E_FAIL;
}

void LocalVideo_Destroy(void)
{
    std::lock_guard<std::mutex> control(g_localControl);
    std::unique_ptr<LocalVideo> gone;
    {
        std::lock_guard<std::mutex> guard(g_localLock);
        // From here on OnFrame finds g_local empty and reports nothing, even while capture is
        // still running.
        gone = std::move(g_local);
    }
    // Stops capture outside the frame lock, with the object still alive for a late OnFrame. It is
    // freed at the end of the function, before g_localControl is released.
    if (gone)
        gone->ReleaseSource();
}

void Load_LocalVideo(void)
{
    // The locks live from the library's load to its unload.
}

void UnLoad_LocalVideo(void)
{
}

void RemoteVideo_Init(void)
{
    std::lock_guard<std::mutex> guard(g_remoteLock);
    if (!g_remote)
        g_remote = std::make_unique<RemoteVideo>();
}

void RemoteVideo_SetVideoWindow(CamlinkWindow owner, int x, int y, int width, int height)
{
    std::lock_guard<std::mutex> guard(g_remoteLock);
    if (g_remote)
        g_remote->SetVideoWindow({owner, x, y, width, height});
}

// Returns 1 whenever the object exists. If the renderer could not be created or prepared, that
// shows later as CAMLINK_E_FAIL from RemoteVideo_Run.
int RemoteVideo_Satrt(int width, int height)
{
    std::lock_guard<std::mutex> guard(g_remoteLock);
    if (!g_remote)
        return CAMLINK_E_FAIL;
    g_remote->Start(width, height);
    return 1;
}

int RemoteVideo_Run(void)
{
    std::lock_guard<std::mutex> guard(g_remoteLock);
    return g_remote ? g_remote->Run() : CAMLINK_E_FAIL;
}

int RemoteVideo_Stop(void)
{
    std::lock_guard<std::mutex> guard(g_remoteLock);
    return g_remote ? g_remote->Stop() : CAMLINK_E_FAIL;
}

void RemoteVideo_HideWindow(void)
{
    std::lock_guard<std::mutex> guard(g_remoteLock);
    if (g_remote)
        g_remote->HideWindow();
}

// The lock is held through the drawing, so RemoteVideo_Destroy cannot free the renderer in the
// middle of a frame.
void RemoteVideo_DeliverSample(const unsigned char* data, int length)
{
    std::lock_guard<std::mutex> guard(g_remoteLock);
    if (g_remote)
        g_remote->Deliver(data, length);
}

void RemoteVideo_Destroy(void)
{
    std::lock_guard<std::mutex> guard(g_remoteLock);
    if (g_remote) {
        g_remote->Destroy();
        g_remote.reset();
    }
}

// Gives 0 for a null pointer or a missing object as well as for a different size.
int IsSameResolution(const int* byteCount)
{
    std::lock_guard<std::mutex> guard(g_remoteLock);
    return g_remote && byteCount && g_remote->IsSameResolution(*byteCount) ? 1 : 0;
}

void Load_RemoteVideo(void)
{
}

void UnLoad_RemoteVideo(void)
{
}

} // extern "C"
