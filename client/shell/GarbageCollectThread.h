#pragma once
// The shut-down chain's wait between the quit and the final release.
#include <memory>
#include <mutex>

#include <wx/thread.h>

#include "DAXCframe.h"

/// Where the waiting thread posts its notice; the main window clears it
/// when it is destroyed, so a late notice goes nowhere.
struct GarbageCollectTarget {
    std::mutex mutex;
    DAXCframe* frame = nullptr;
};

/// Waits while the hook "IsNotMainLoopActive" answers non-zero (at most 11
/// runs, 1000 ms after each), then posts talEVT_CMD_COLLECTGARBAGE to the
/// main window. Joinable: the final release waits for its end, so that no
/// thread of ours is still finishing while the process takes wx down.
class DAXCframe::GarbageCollectThread : public wxThread {
public:
    static constexpr int kMaxRuns = 11;
    static constexpr int kSleepMs = 1000;

    explicit GarbageCollectThread(std::shared_ptr<GarbageCollectTarget> target);

    /// Posts the notice to the target now.
    static void PostNotice(GarbageCollectTarget& target);

protected:
    ExitCode Entry() override;

private:
    std::shared_ptr<GarbageCollectTarget> m_target;
};
