#pragma once
// Waits for a condition that no callback announces, polling it.

#include "wait_limits.h"

#include <chrono>
#include <functional>
#include <thread>

namespace videotest {

inline bool Eventually(const std::function<bool()>& condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(talvix::test::kSlowWaitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace videotest
