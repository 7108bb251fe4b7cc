#pragma once
// Runs the wx event loop of a test until a condition holds or time runs out.
#include <functional>

#include "wait_limits.h"

namespace talvix::test {

/// Dispatches pending and queued events (CallAfter, AddPendingEvent, timers)
/// until `done` answers true or `timeoutMs` passes. Returns `done()`. The
/// default suits a wait for something that must happen: it ends as soon as
/// `done` holds, so only a failure takes that long.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = kSlowWaitMs);

/// As PumpUntil, but blocking in the event loop between events: a wait whose
/// own work is not counted in the GUI thread's CPU time being measured.
bool BlockUntil(const std::function<bool()>& done, int timeoutMs = kSlowWaitMs);

/// Dispatches whatever is pending now, without waiting.
void PumpPending();

}  // namespace talvix::test
