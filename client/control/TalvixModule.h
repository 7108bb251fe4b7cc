#pragma once
// The automation server's module: the lock count of live automation objects
// and server locks, plus the one lock the server holds for itself.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CTalvixModule {
public:
    long Lock();
    /// Drops one lock; when only the server's own is left, marks activity
    /// and signals the shut-down event. Answers the new count.
    long Unlock();
    long GetLockCount() const { return m_lockCount; }

    /// Prepares the shut-down event; the second thread of old ends at once,
    /// so nothing waits for the event unless a host runs `MonitorShutdown`.
    bool StartMonitor();
    /// Waits until no automation object has existed for five seconds, then
    /// asks the main loop to end. A host may run it on a thread of its own.
    void MonitorShutdown();
    /// Ends a `MonitorShutdown` that waits, without asking for an exit.
    void StopMonitor();

    std::thread::id ServerThread() const { return m_serverThread; }
    void SetServerThread(std::thread::id id) { m_serverThread = id; }

private:
    std::atomic<long> m_lockCount{0};
    std::thread::id m_serverThread;
    std::mutex m_eventMutex;
    std::condition_variable m_event;
    bool m_signalled = false;
    bool m_activity = false;
    bool m_stopped = false;
};

/// The process's one module.
extern CTalvixModule _Module;
