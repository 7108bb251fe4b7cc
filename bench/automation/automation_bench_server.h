#pragma once
// The automation server of a benchmark: on the session bus it is given, else
// on a private bus of its own for the benchmark's life.
#include <gio/gio.h>

class AutomationBenchServer {
public:
    AutomationBenchServer();
    ~AutomationBenchServer();
    AutomationBenchServer(const AutomationBenchServer&) = delete;
    AutomationBenchServer& operator=(const AutomationBenchServer&) = delete;

    /// True when the server owns its bus name.
    bool Started() const { return m_started; }

private:
    GTestDBus* m_privateBus = nullptr;
    bool m_started = false;
};
