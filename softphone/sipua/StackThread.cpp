// SIP stack thread: libre's loop with a message queue for foreign threads.
#include "StackThread.h"

#include "ReHeaders.h"

#include <condition_variable>
#include <future>
#include <mutex>

namespace sipua {

namespace {
enum { kMsgWork = 1, kMsgQuit = 2 };
}

struct StackThread::Job {
    std::function<void()> work;
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool ran = false;
};

void StackThread::Finish(Job* job, bool ran)
{
    std::lock_guard<std::mutex> guard(job->lock);
    job->ran = ran;
    job->finished = true;
    job->done.notify_all();
}

StackThread::StackThread() = default;

StackThread::~StackThread()
{
    Stop({});
}

bool StackThread::IsRunning() const
{
    return m_running;
}

bool StackThread::IsCurrent() const
{
    return m_running && std::this_thread::get_id() == m_threadId;
}

void StackThread::OnMessage(int id, void* data, void* arg)
{
    auto* self = static_cast<StackThread*>(arg);
    auto* job = static_cast<Job*>(data);
    if (job && job->work)
        job->work();
    if (id == kMsgQuit)
        re_cancel();
    if (job) {
        {
            std::lock_guard<std::mutex> guard(self->m_pendingLock);
            self->m_pending.erase(job);
        }
        Finish(job, true);
    }
}

bool StackThread::Start(const std::function<bool()>& setup)
{
    if (m_running)
        return true;
    std::promise<bool> started;
    auto ready = started.get_future();
    m_thread = std::thread([this, setup, &started]() {
        m_threadId = std::this_thread::get_id();
        if (libre_init() != 0) {
            started.set_value(false);
            return;
        }
        if (mqueue_alloc(&m_queue, &StackThread::OnMessage, this) != 0
            || (setup && !setup())) {
            m_queue = static_cast<struct mqueue*>(mem_deref(m_queue));
            libre_close();
            started.set_value(false);
            return;
        }
        {
            std::lock_guard<std::mutex> guard(m_pendingLock);
            m_loopEnded = false;
        }
        // Running before the loop starts, so its first handlers may call Run.
        m_running = true;
        started.set_value(true);
        re_main(nullptr);
        {
            // Whoever still waits for the loop is let go: its work never runs.
            std::lock_guard<std::mutex> guard(m_pendingLock);
            m_loopEnded = true;
            for (Job* job : m_pending)
                Finish(job, false);
            m_pending.clear();
        }
        m_queue = static_cast<struct mqueue*>(mem_deref(m_queue));
        libre_close();
    });
    if (!ready.get()) {
        m_thread.join();
        return false;
    }
    return true;
}

bool StackThread::Run(const std::function<void()>& work)
{
    if (!m_running)
        return false;
    if (IsCurrent()) {
        work();
        return true;
    }
    Job job;
    job.work = work;
    if (!Hand(kMsgWork, job))
        return false;
    std::unique_lock<std::mutex> guard(job.lock);
    job.done.wait(guard, [&job] { return job.finished; });
    return job.ran;
}

bool StackThread::Hand(int id, Job& job)
{
    std::lock_guard<std::mutex> guard(m_pendingLock);
    if (m_loopEnded || !m_queue)
        return false;
    // Registered before the push: the loop may run the job at once, and it
    // waits for this lock before it forgets the job.
    m_pending.insert(&job);
    if (mqueue_push(m_queue, id, &job) != 0) {
        m_pending.erase(&job);
        return false;
    }
    return true;
}

void StackThread::Join()
{
    if (!m_running || IsCurrent())
        return;
    m_thread.join();
    m_running = false;
}

void StackThread::Stop(const std::function<void()>& teardown)
{
    if (!m_running)
        return;
    if (IsCurrent()) {
        // Stopping from the loop itself cannot join; the owner stops it.
        return;
    }
    Job job;
    job.work = teardown;
    if (Hand(kMsgQuit, job)) {
        std::unique_lock<std::mutex> guard(job.lock);
        job.done.wait(guard, [&job] { return job.finished; });
    }
    m_thread.join();
    m_running = false;
}

} // namespace sipua
