// Periodic RTCP reports of a stream.
#include "RtcpReporter.h"

namespace sipua {

// Runs the send function on its own thread, first after one full interval. The lock is released
// while sending, so Stop need not wait to set its flag.
RtcpReporter::RtcpReporter(std::chrono::milliseconds interval, Sender send)
    : m_interval(interval), m_send(std::move(send))
{
    m_thread = std::thread(&RtcpReporter::Run, this);
}

void RtcpReporter::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_wake.wait_for(lock, m_interval, [this] { return m_stopping; })) {
        lock.unlock();
        m_send(false);
        lock.lock();
    }
}

void RtcpReporter::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_stopping)
            return;
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Sent after the join, so it cannot overlap or precede a periodic report.
    m_send(true);
}

} // namespace sipua
