#pragma once
// The CPU time a thread has used: what the GUI thread spent on a piece of
// work, however busy the machine is.
#include <time.h>

namespace talvix::test {

/// CPU time the calling thread has used, in ms.
inline double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

}  // namespace talvix::test
