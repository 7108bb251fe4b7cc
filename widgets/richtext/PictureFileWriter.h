#pragma once
// Writes picture files on a thread of its own, in the order they are asked.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <wx/string.h>

/// Writes `bytes` to `path` in `folder` whole or not at all: through a file
/// named "daxface..." (which the cache's pruning leaves alone), mode 0600.
/// Not WriteFileAtomic: a cached picture is worth no flush to the disk, and
/// its temporary name would be the pruning's to take.
bool WritePictureFile(const wxString& folder, const wxString& path, const std::string& bytes);

/// One thread that runs picture writes one after another. A message's
/// inline pictures each cost a file made, written and renamed and the
/// cache's bookkeeping: on the GUI thread a message of 64 pictures held it
/// for tens of milliseconds. The jobs and bytes waiting are bounded.
class PictureFileWriter {
public:
    using Job = std::function<void()>;

    PictureFileWriter(size_t maxQueuedJobs, size_t maxQueuedBytes)
        : m_maxQueuedJobs(maxQueuedJobs), m_maxQueuedBytes(maxQueuedBytes) {}
    ~PictureFileWriter();
    PictureFileWriter(const PictureFileWriter&) = delete;
    PictureFileWriter& operator=(const PictureFileWriter&) = delete;

    /// Queues `job`, which holds `bytes` bytes until it has run; false (and
    /// `job` dropped) when stopped or over the bounds of what waits.
    bool Post(size_t bytes, Job job);
    /// Drops the jobs waiting and joins the thread (after the job under way).
    void Stop();

private:
    struct Queued {
        size_t bytes;
        Job job;
    };
    void Run();

    const size_t m_maxQueuedJobs;
    const size_t m_maxQueuedBytes;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Queued> m_queue;
    size_t m_queuedBytes = 0;
    bool m_stopping = false;
    std::thread m_thread;
};
