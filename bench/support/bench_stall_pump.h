#pragma once
// Runs the GUI thread's events in a benchmark, timing each dispatch.
#include <chrono>
#include <functional>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>

namespace talvix::bench {

/// Runs the GUI thread's events, timing each dispatch: the longest is the stall a user would feel.
struct StallPump {
    using Clock = std::chrono::steady_clock;

    double longestMs = 0;
    const char* longestIn = "";

    void Note(Clock::time_point since, const char* where = "") {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - since).count();
        if (ms > longestMs) {
            longestMs = ms;
            longestIn = where;
        }
    }
    /// Runs events until `done` or `timeoutMs` has passed (false then).
    bool Until(const std::function<bool()>& done, int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        while (!done()) {
            if (Clock::now() > deadline) return false;
            auto t0 = Clock::now();
            if (loop && loop->Pending()) {
                loop->Dispatch();
            } else if (!wxTheApp->HasPendingEvents()) {
                // Nothing to do: wait as the toolkit's own loop would, not spin on
                // the processors the server (and the session thread) need.
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                t0 = Clock::now();
            }
            Note(t0, "toolkit events");
            t0 = Clock::now();
            wxTheApp->ProcessPendingEvents();
            Note(t0, "queued events");
            t0 = Clock::now();
            wxTheApp->ProcessIdle();
            Note(t0, "idle");
        }
        return true;
    }
};

}  // namespace talvix::bench
