#pragma once
/// Sends a stream's RTCP report every interval on a thread of its own, and
/// a last one (with BYE) when stopped; nothing is sent after Stop returns.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace sipua {

class RtcpReporter {
public:
    /// `send(last)` builds and sends one report; `last` asks for the BYE.
    using Sender = std::function<void(bool last)>;

    RtcpReporter(std::chrono::milliseconds interval, Sender send);
    ~RtcpReporter() { Stop(); }
    RtcpReporter(const RtcpReporter&) = delete;
    RtcpReporter& operator=(const RtcpReporter&) = delete;

    /// Ends the reports: the thread is gone and the last report sent when
    /// it returns. Later calls do nothing.
    void Stop();

private:
    void Run();

    std::chrono::milliseconds m_interval;
    Sender m_send;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace sipua
