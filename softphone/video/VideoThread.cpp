// The video thread: one queue of video commands run one at a time.
#include "VideoThread.h"

#include "AgentLog.h"
#include "framegrab.h"

namespace {
constexpr int kFrameRate = 25;

void Log(const char* text)
{
    sipagent::WriteLog(text);
}
} // namespace

VideoThread& VideoThread::Instance()
{
    // Built on the first call. Its destructor runs at process exit and ends the thread through
    // Shutdown.
    static VideoThread thread;
    return thread;
}

VideoThread::~VideoThread()
{
    // Destroying a std::thread that is still joinable terminates the process, so the thread is
    // joined first.
    Shutdown();
}

int VideoThread::Start()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_started)
        return 0;
    m_width = 320;
    m_height = 240;
    m_started = true;
    m_quit = false;
    // Run begins by taking m_lock, so the new thread waits until this method has returned and sees
    // the sizes and flags set above.
    m_thread = std::thread(&VideoThread::Run, this);
    return 1;
}

bool VideoThread::IsStarted() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_started && !m_quit;
}

// The callback is handed to the capture by the next VIDEO_START_LOCAL; a running capture keeps the
// one it has.
void VideoThread::SetCaptureCallback(CamlinkFrameCallback callback)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_captureCallback = callback;
}

// Must not be called from the video thread: it would wait for a command that the same thread can
// no longer fetch.
void VideoThread::Post(int command, long window)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_started || m_quit)
        return;
    const uint64_t ticket = ++m_nextTicket;
    m_queue.push_back({command, window, ticket});
    m_posted.notify_one();
    // Waiting releases m_lock so the thread can fetch the command. With tickets 5 and 6 queued,
    // finishing 5 releases its poster while the poster of 6 sleeps on.
    m_ran.wait(guard, [&] { return m_doneTicket >= ticket; });
}

void VideoThread::Shutdown()
{
    if (!IsStarted())
        return;
    // The stops are posted before m_quit is set, since Post drops commands once it is.
    Post(VIDEO_STOP_LOCAL);
    Post(VIDEO_STOP_REMOTE);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set under the lock, so the change cannot fall between Run's check of the condition and
        // its sleep, where the wake-up would be lost.
        m_quit = true;
        m_posted.notify_one();
    }
    // Joined without the lock, which Run needs in order to wake and leave.
    if (m_thread.joinable())
        m_thread.join();
}

void VideoThread::HideLocalWindow()
{
    LocalVideo_HideWindow();
}

void VideoThread::HideRemoteWindow()
{
    RemoteVideo_HideWindow();
}

void VideoThread::Run()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_posted.wait(guard, [&] { return m_quit || !m_queue.empty(); });
        if (m_queue.empty())
            break; // quit once every posted command has run
        const Command next = m_queue.front();
        m_queue.pop_front();
        // HandleCommand takes m_lock itself and the mutex is not recursive. Releasing it also lets
        // others queue commands during a slow one.
        guard.unlock();
        HandleCommand(next.command, next.window);
        guard.lock();
        // Commands run in ticket order, so this one number marks all earlier ones as done too.
        m_doneTicket = next.ticket;
        // Several posters may be waiting, and waking a single one could pick one whose command has
        // not run yet.
        m_ran.notify_all();
    }
}

// Places the picture at the origin of the window and stretches it over the whole client area, as
// measured at this moment.
void VideoThread::SetWindow(bool local, long window)
{
    int width = 0, height = 0;
    framegrab::ClientSize(static_cast<unsigned long>(window), &width, &height);
    if (local)
        LocalVideo_SetVideoWindow(static_cast<CamlinkWindow>(window), 0, 0, width, height);
    else
        RemoteVideo_SetVideoWindow(static_cast<CamlinkWindow>(window), 0, 0, width, height);
}

void VideoThread::HandleCommand(int command, long window)
{
    CamlinkFrameCallback capture = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        capture = m_captureCallback;
    }
    switch (command) {
    case VIDEO_START_LOCAL:
        if (window == 0)
            return;
        // The picture is created once and reused by later starts, which just move it to the given
        // window.
        if (!m_localExists) {
            LocalVideo_Init();
            SetWindow(true, window);
            LocalVideo_Start(m_width, m_height, kFrameRate);
            m_localExists = true;
        }
        SetWindow(true, window);
        LocalVideo_DataCallBack(capture);
        LocalVideo_Run();
        Log("VideoMsg:: VC_Start_LocalVideo\n");
        return;
    case VIDEO_START_REMOTE:
        // A zero handle reuses the window of the last remote start or update: after an update with
        // 77, a start with 0 shows the picture in 77. With none remembered, nothing happens.
        if (window == 0)
            window = m_lastRemoteWindow;
        if (window == 0)
            return;
        if (!m_remoteExists) {
            RemoteVideo_Init();
            SetWindow(false, window);
            RemoteVideo_Satrt(m_width, m_height);
            m_remoteExists = true;
        }
        SetWindow(false, window);
        m_lastRemoteWindow = window;
        RemoteVideo_Run();
        Log("VideoMsg:: VC_Start_RemoteVideo\n");
        return;
    case VIDEO_STOP_LOCAL_ONLY:
        // The callback is detached before capture stops, so frames arriving during the stop are
        // not passed on.
        LocalVideo_DataCallBack(nullptr);
        LocalVideo_Stop();
        LocalVideo_HideWindow();
        Log("VideoMsg:: VC_STOP_LocalVideo\n");
        return;
    case VIDEO_STOP_REMOTE_ONLY:
        RemoteVideo_Stop();
        RemoteVideo_HideWindow();
        Log("VideoMsg:: VC_STOP_RemoteVideo\n");
        return;
    case VIDEO_RUN_LOCAL:
        if (window == 0)
            return;
        // Neither creates the picture nor restores the callback, so after a stop-only command
        // VIDEO_START_LOCAL is needed for frames to reach it again.
        SetWindow(true, window);
        LocalVideo_Run();
        Log("VideoMsg:: VC_RUN_LocalVideo\n");
        return;
    case VIDEO_RUN_REMOTE:
        if (window == 0)
            return;
        // Unlike start and update, this does not remember the window for a later start with a zero
        // handle.
        SetWindow(false, window);
        RemoteVideo_Run();
        Log("VideoMsg:: VC_RUN_RemoteVideo\n");
        return;
    case VIDEO_DESTROY_LOCAL:
        // The flag prevents a second destroy, and clearing it makes the next start create the
        // picture anew.
        if (m_localExists) {
            LocalVideo_Destroy();
            m_localExists = false;
        }
        Log("VideoMsg:: VC_Destroy_LocalVideo\n");
        return;
    case VIDEO_DESTROY_REMOTE:
        if (m_remoteExists) {
            RemoteVideo_Destroy();
            m_remoteExists = false;
        }
        Log("VideoMsg:: VC_Destroy_RemoteVideo\n");
        return;
    case VIDEO_STOP_LOCAL:
        // Called directly, since Post from this thread would wait for itself.
        HandleCommand(VIDEO_STOP_LOCAL_ONLY, 0);
        HandleCommand(VIDEO_DESTROY_LOCAL, 0);
        return;
    case VIDEO_STOP_REMOTE:
        if (m_remoteExists) {
            RemoteVideo_Stop();
            RemoteVideo_HideWindow();
            RemoteVideo_Destroy();
            m_remoteExists = false;
        }
        Log("VideoMsg:: VC_STOP_Destroy_RemoteVideo\n");
        return;
    case VIDEO_UPDATE_LOCAL:
        if (window == 0)
            return;
        SetWindow(true, window);
        Log("VideoMsg:: VC_Update_LocalVideo_Window\n");
        return;
    case VIDEO_UPDATE_REMOTE:
        if (window == 0)
            return;
        m_lastRemoteWindow = window;
        SetWindow(false, window);
        Log("VideoMsg:: VC_Update_RemoteVideo_Window\n");
        return;
    // An unknown command does nothing, yet Run still marks its ticket done, so its poster returns.
    default:
        return;
    }
}
