/*
 * Counts the locks on the automation server and, where a host runs the monitor, asks the
 * application to exit once the count has stayed at the server's own lock for five seconds.
 */
#include "TalvixModule.h"

#include <chrono>

#include "AppExit.h"

CTalvixModule _Module;

long CTalvixModule::Lock() { return ++m_lockCount; }

long CTalvixModule::Unlock() {
    const long count = --m_lockCount;
    if (count == 1) {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        m_activity = true;
        m_signalled = true;
        m_event.notify_all();
    }
    return count;
}

bool CTalvixModule::StartMonitor() {
    std::lock_guard<std::mutex> lock(m_eventMutex);
    m_signalled = false;
    m_stopped = false;
    return true;
}

void CTalvixModule::StopMonitor() {
    std::lock_guard<std::mutex> lock(m_eventMutex);
    m_stopped = true;
    m_event.notify_all();
}

void CTalvixModule::MonitorShutdown() {
    std::unique_lock<std::mutex> lock(m_eventMutex);
    const auto woken = [this] { return m_signalled || m_stopped; };
    for (;;) {
        m_event.wait(lock, woken);
        if (m_stopped) return;
        // Quiet for five seconds since the last object went away.
        do {
            if (m_stopped) return;
            m_signalled = false;
            m_activity = false;
        } while (m_event.wait_for(lock, std::chrono::seconds(5), woken));
        // An object made during the quiet time raises the count without a signal. The wait then
        // times out with a count of 2, say, and the outer loop waits for the next drop to 1.
        if (!m_activity && m_lockCount == 1) break;
    }
    lock.unlock();
    AppExit::Request();
}
