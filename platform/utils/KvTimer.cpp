// Periodic timers: one joinable thread each, woken early by a stop request.
#include "KvUtils.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

class PeriodicTimer {
public:
    PeriodicTimer(unsigned periodMs, void (*callback)()) : m_period(periodMs), m_callback(callback)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~PeriodicTimer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto next = std::chrono::steady_clock::now() + m_period;
        for (;;) {
            if (m_wake.wait_until(lock, next, [this] { return m_stop; }))
                return;
            lock.unlock();
            m_callback();
            lock.lock();
            next += m_period;
            const auto now = std::chrono::steady_clock::now();
            if (next < now)
                next = now + m_period;  // a slow callback skips ticks instead of piling them up
        }
    }

    const std::chrono::milliseconds m_period;
    void (*const m_callback)();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

struct TimerTable {
    std::mutex mutex;
    std::map<int, std::unique_ptr<PeriodicTimer>> timers;
    int lastId = 0;
};

TimerTable& Timers()
{
    static TimerTable table;
    return table;
}

}  // namespace

extern "C" int _kvCreateTimer(unsigned periodMs, void (*callback)())
{
    if (periodMs == 0 || !callback)
        return -1;
    TimerTable& table = Timers();
    std::lock_guard<std::mutex> lock(table.mutex);
    try {
        const int id = ++table.lastId;
        table.timers.emplace(id, std::make_unique<PeriodicTimer>(periodMs, callback));
        return id;
    } catch (const std::system_error&) {
        return -1;
    }
}

extern "C" void _kvDestroyTimer(int id)
{
    std::unique_ptr<PeriodicTimer> timer;
    {
        TimerTable& table = Timers();
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.timers.find(id);
        if (it == table.timers.end())
            return;
        timer = std::move(it->second);
        table.timers.erase(it);
    }
    timer.reset();  // joins outside the table's lock
}
