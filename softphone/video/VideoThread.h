#pragma once
// The video thread: every call that creates, places, starts, stops or
// destroys the local and remote pictures runs on this one thread, so the
// pictures are only ever touched in posting order.
#include "camlink.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

/// Video commands of the dispatcher, each with a window handle of the client.
enum VideoCommand : int {
    VIDEO_START_LOCAL = 2,
    VIDEO_START_REMOTE = 3,
    VIDEO_STOP_LOCAL_ONLY = 4,
    VIDEO_STOP_REMOTE_ONLY = 5,
    VIDEO_RUN_LOCAL = 6,
    VIDEO_RUN_REMOTE = 7,
    VIDEO_DESTROY_LOCAL = 8,
    VIDEO_DESTROY_REMOTE = 9,
    VIDEO_STOP_LOCAL = 10,
    VIDEO_STOP_REMOTE = 11,
    VIDEO_UPDATE_LOCAL = 12,
    VIDEO_UPDATE_REMOTE = 13
};

/// The video thread of the softphone (one per process, `Instance`).
class VideoThread {
public:
    static VideoThread& Instance();
    ~VideoThread();

    /// Starts the thread; 1 when started now, 0 when it already runs.
    int Start();
    /// Runs one command on the thread and returns once it has run; a command
    /// posted before `Start` is dropped at once.
    void Post(int command, long window = 0);
    /// Hides a picture at once, on the caller's thread (a zero window handle).
    void HideLocalWindow();
    void HideRemoteWindow();
    /// Stops and destroys both pictures and ends the thread.
    void Shutdown();

    /// The callback that receives every captured frame once local video runs.
    void SetCaptureCallback(CamlinkFrameCallback callback);
    bool IsStarted() const;
    int PictureWidth() const { return m_width; }
    int PictureHeight() const { return m_height; }

    VideoThread() = default;
    VideoThread(const VideoThread&) = delete;
    VideoThread& operator=(const VideoThread&) = delete;

private:
    struct Command {
        int command;
        long window;
        uint64_t ticket;
    };

    void Run();
    void HandleCommand(int command, long window);
    void SetWindow(bool local, long window);

    mutable std::mutex m_lock;
    std::condition_variable m_posted;
    std::condition_variable m_ran;
    std::deque<Command> m_queue;
    uint64_t m_nextTicket = 0;
    uint64_t m_doneTicket = 0;
    bool m_started = false;
    bool m_quit = false;
    std::thread m_thread;
    CamlinkFrameCallback m_captureCallback = nullptr;

    // Touched on the thread only.
    bool m_localExists = false;
    bool m_remoteExists = false;
    long m_lastRemoteWindow = 0;
    int m_width = 176;
    int m_height = 144;
};
