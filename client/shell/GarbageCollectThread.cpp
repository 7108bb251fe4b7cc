/*
 * Polls a hook from a thread of its own, then queues the collect event; when the runs are used up
 * it does so whatever the last answer was.
 */
#include "GarbageCollectThread.h"

#include "InterceptorHelper.h"
#include "Journal.h"
#include "QuitEventTypes.h"

DAXCframe::GarbageCollectThread::GarbageCollectThread(std::shared_ptr<GarbageCollectTarget> target)
    : wxThread(wxTHREAD_JOINABLE), m_target(std::move(target)) {}

void DAXCframe::GarbageCollectThread::PostNotice(GarbageCollectTarget& target) {
    // Held over both the null check and the queueing, so a frame that clears its pointer under
    // this mutex cannot vanish between them.
    std::lock_guard<std::mutex> lock(target.mutex);
    if (target.frame) target.frame->GetEventHandler()->QueueEvent(new wxCommandEvent(talEVT_CMD_COLLECTGARBAGE, 0));
}

wxThread::ExitCode DAXCframe::GarbageCollectThread::Entry() {
    for (int run = 1; run <= kMaxRuns; ++run) {
        const int answer = InterceptorHelper::execute("IsNotMainLoopActive");
        talvix::JournalNote("IsNotMainLoopActive " + std::to_string(answer));
        if (answer == 0) break;
        wxThread::Sleep(kSleepMs);
    }
    PostNotice(*m_target);
    return 0;
}
