#pragma once
/// The SIP stack's thread: runs libre's main loop; other threads hand it work.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

struct mqueue;

namespace sipua {

/// Owns the one thread that runs libre's loop. Work from other threads goes
/// through a libre message queue and the caller waits for it to finish;
/// code already on the loop's thread runs directly.
class StackThread {
public:
    StackThread();
    ~StackThread();
    StackThread(const StackThread&) = delete;
    StackThread& operator=(const StackThread&) = delete;

    /// Starts the loop; `setup` runs on the new thread before the loop
    /// (answer false to give up). Answers false when the loop did not start.
    bool Start(const std::function<bool()>& setup);
    /// Runs `teardown` on the loop's thread, ends the loop and joins it.
    void Stop(const std::function<void()>& teardown);
    /// Waits for a loop that ends itself (re_cancel from a handler).
    void Join();
    /// Runs `work` on the loop's thread and waits for it. False when the
    /// loop is not running.
    bool Run(const std::function<void()>& work);
    bool IsRunning() const;
    bool IsCurrent() const;

private:
    struct Job;
    static void OnMessage(int id, void* data, void* arg);
    bool Hand(int id, Job& job);
    static void Finish(Job* job, bool ran);

    std::thread m_thread;
    std::thread::id m_threadId;
    struct mqueue* m_queue = nullptr;
    // Jobs handed over and not yet run; released unrun when the loop ends.
    std::mutex m_pendingLock;
    std::set<Job*> m_pending;
    bool m_loopEnded = false;
    std::atomic<bool> m_running{false};
};

} // namespace sipua
