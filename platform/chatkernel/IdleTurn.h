#pragma once
// A piece of GUI-thread work that waits for its turn behind what the user
// and the toolkit need: input, timers, redraws and wx's idle processing
// (queued calls, and with them the automation bus).
#include <functional>
#include <memory>

class wxTimer;

namespace chatkernel {

class IdleTurn {
public:
    explicit IdleTurn(std::function<void()> run);
    ~IdleTurn();
    IdleTurn(const IdleTurn&) = delete;
    IdleTurn& operator=(const IdleTurn&) = delete;

    /// GUI thread: runs the work once, at the main loop's idle priority, the
    /// one wx's own idle processing has, so that the two take turns and
    /// everything more urgent goes first. Once at most, however often
    /// queued before it runs. Without a GUI (a console program's loop runs
    /// no GLib sources) a 1 ms timer runs it instead.
    void Queue();
    /// Whether a run is queued and has not started.
    bool IsQueued() const;

private:
    class Timer;
    static int Dispatch(void* self);

    std::function<void()> m_run;
    unsigned m_source = 0;  // the GLib idle source queued, 0 when none
    std::unique_ptr<Timer> m_timer;
};

}  // namespace chatkernel
