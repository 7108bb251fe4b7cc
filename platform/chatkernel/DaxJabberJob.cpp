#include "DaxJabberJob.h"

#include <memory>
#include <mutex>

#include "DaxJabberEventCenter.h"

namespace {
std::unique_ptr<DaxJabberJob> s_job;
std::mutex s_jobMutex;
}  // namespace

DaxJabberJob* DaxJabberJob::GetInstance() {
    std::lock_guard<std::mutex> lock(s_jobMutex);
    if (!s_job) s_job.reset(new DaxJabberJob);
    return s_job.get();
}

void DaxJabberJob::Release() {
    std::lock_guard<std::mutex> lock(s_jobMutex);
    s_job.reset();
}

bool DaxJabberJob::SendEvent(wxEvent& event, int mode) {
    return DaxJabberEventCenter::GetInstance()->SendEvent(event, mode);
}
