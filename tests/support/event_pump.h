#pragma once
// Runs the wx event loop of a test until a condition holds or time runs out.
#include <functional>

#include "wait_limits.h"

namespace talvix::test {

/// Dispatches pending and queued events (CallAfter, AddPendingEvent, timers)
/// until `done` answers true or `timeoutMs` passes. Returns `done()`.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

/// Dispatches whatever is pending now, without waiting.
void PumpPending();

}  // namespace talvix::test
