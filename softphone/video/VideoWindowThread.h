#pragma once
// Requests to the video window thread: place, start, stop and hide the local
// and remote video pictures in windows of the client.
#include <mutex>
#include <string>
#include <vector>

/// Video commands of the dispatcher, each with a window handle of the client.
enum VideoCommand : int {
    VIDEO_START_LOCAL = 2,
    VIDEO_START_REMOTE = 3,
    VIDEO_STOP_LOCAL = 10,
    VIDEO_STOP_REMOTE = 11,
    VIDEO_UPDATE_LOCAL = 12,
    VIDEO_UPDATE_REMOTE = 13
};

/// The video window thread. Until the video windows exist, every request is
/// kept in a queue and logged, so the order of requests can be checked.
class VideoWindowThread {
public:
    struct Request {
        int command;
        long window;
    };

    static VideoWindowThread& Instance();

    /// Hands one command to the thread.
    void Post(int command, long window = 0);
    /// Hides the local or the remote picture at once (window handle 0).
    void HideLocalWindow();
    void HideRemoteWindow();

    /// The requests received so far, oldest first; `clear` empties the queue.
    std::vector<Request> Pending(bool clear = false);

    /// Marks hide requests in the queue.
    static constexpr int kHideLocal = -1;
    static constexpr int kHideRemote = -2;

private:
    VideoWindowThread() = default;

    std::mutex m_lock;
    std::vector<Request> m_queue;
};
