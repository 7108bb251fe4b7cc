#pragma once
// The automation server of a benchmark: on the session bus it is given, else
// on a private bus of its own for the benchmark's life.
#include <gio/gio.h>

/// A private session bus for a benchmark run on none, up for the object's
/// life; nothing when the process has a bus. Make it first, while the
/// process has one thread: it forks a helper that ends the bus with the
/// process, and a child forked beside running threads may hang on a lock
/// one of them held, outliving the benchmark.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

private:
    GTestDBus* m_bus = nullptr;
};

class AutomationBenchServer {
public:
    AutomationBenchServer();
    ~AutomationBenchServer();
    AutomationBenchServer(const AutomationBenchServer&) = delete;
    AutomationBenchServer& operator=(const AutomationBenchServer&) = delete;

    /// True when the server owns its bus name.
    bool Started() const { return m_started; }

private:
    PrivateSessionBus m_privateBus;  // none when the process made its own first
    bool m_started = false;
};
