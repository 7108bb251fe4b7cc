// Video window thread: requests are queued and logged until the windows exist.
#include "VideoWindowThread.h"

#include "AgentLog.h"

namespace {
constexpr size_t kMaxQueued = 256;
}

VideoWindowThread& VideoWindowThread::Instance()
{
    static VideoWindowThread thread;
    return thread;
}

void VideoWindowThread::Post(int command, long window)
{
    // Logged before the lock is taken, so writing the log does not hold up other callers.
    sipagent::WriteLog("video command " + std::to_string(command) + " (window " + std::to_string(window)
                       + ") queued: no video window yet\n");
    std::lock_guard<std::mutex> guard(m_lock);
    // The queue holds the latest 256 requests: the 257th pushes out the first.
    if (m_queue.size() >= kMaxQueued)
        m_queue.erase(m_queue.begin());
    m_queue.push_back({command, window});
}

void VideoWindowThread::HideLocalWindow()
{
    // Negative codes cannot collide with the dispatcher's commands, which run from 2 to 13.
    Post(kHideLocal, 0);
}

void VideoWindowThread::HideRemoteWindow()
{
    Post(kHideRemote, 0);
}

std::vector<VideoWindowThread::Request> VideoWindowThread::Pending(bool clear)
{
    // Copying and clearing share one lock, so a request posted meanwhile is neither lost nor
    // returned twice.
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<Request> out = m_queue;
    if (clear)
        m_queue.clear();
    return out;
}
