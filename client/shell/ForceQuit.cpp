/*
 * Keeps the forced-quit switch in one atomic flag, off at start.
 */
#include "ForceQuit.h"

#include <atomic>

namespace {
std::atomic<bool> forceQuit{false};
}  // namespace

void SetForceQuit(bool force) {
    forceQuit = force;
}

bool GetForceQuit() {
    return forceQuit;
}
