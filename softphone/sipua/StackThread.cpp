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
};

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

void StackThread::OnMessage(int id, void* data, void* /*arg*/)
{
    auto* job = static_cast<Job*>(data);
    if (job && job->work)
        job->work();
    if (id == kMsgQuit)
        re_cancel();
    if (job) {
        std::lock_guard<std::mutex> guard(job->lock);
        job->finished = true;
        job->done.notify_all();
    }
}

bool StackThread::Start(const std::function<bool()>& setup)
{
    if (m_running)
        return true;
    std::promise<bool> started;
    auto ready = started.get_future();
    m_thread = std::thread([this, setup, &started]() {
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
        started.set_value(true);
        re_main(nullptr);
        m_queue = static_cast<struct mqueue*>(mem_deref(m_queue));
        libre_close();
    });
    m_threadId = m_thread.get_id();
    m_running = ready.get();
    if (!m_running)
        m_thread.join();
    return m_running;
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
    if (mqueue_push(m_queue, kMsgWork, &job) != 0)
        return false;
    std::unique_lock<std::mutex> guard(job.lock);
    job.done.wait(guard, [&job] { return job.finished; });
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
    if (mqueue_push(m_queue, kMsgQuit, &job) == 0) {
        std::unique_lock<std::mutex> guard(job.lock);
        job.done.wait(guard, [&job] { return job.finished; });
    }
    m_thread.join();
    m_running = false;
}

} // namespace sipua
