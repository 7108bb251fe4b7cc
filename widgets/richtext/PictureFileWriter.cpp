/*
 * Writes a picture to a temporary file and renames it into place, and runs queued jobs on one
 * thread. Post starts that thread at the first job, Run takes jobs from the front, and Stop ends
 * it for good, as m_stopping is never reset.
 */
#include "PictureFileWriter.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <wx/filename.h>

#include "WriteWhole.h"

bool WritePictureFile(const wxString& folder, const wxString& path, const std::string& bytes) {
    std::string temp = std::string(wxFileName(folder, "daxfaceXXXXXX").GetFullPath().fn_str());
    const int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) return false;
    const bool whole = richtext::WriteWhole(fd, bytes);
    // The close comes first so that the descriptor is released even after a short write; the
    // rename happens only if both succeeded.
    const bool ok = close(fd) == 0 && whole && rename(temp.c_str(), path.fn_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

PictureFileWriter::~PictureFileWriter() {
    Stop();
}

bool PictureFileWriter::Post(size_t bytes, Job job) {
    std::lock_guard<std::mutex> lock(m_lock);
    // m_queuedBytes still includes the job being run, while m_queue.size() counts only those
    // waiting.
    if (m_stopping || m_queue.size() >= m_maxQueuedJobs || m_queuedBytes + bytes > m_maxQueuedBytes) return false;
    m_queuedBytes += bytes;
    m_queue.push_back({bytes, std::move(job)});
    if (!m_thread.joinable()) m_thread = std::thread(&PictureFileWriter::Run, this);
    m_wake.notify_one();
    return true;
}

void PictureFileWriter::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
        m_queue.clear();
        m_queuedBytes = 0;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void PictureFileWriter::Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping) return;
        Queued next = std::move(m_queue.front());
        m_queue.pop_front();
        // Unlocked while the job runs, so Post does not wait for a disk write.
        lock.unlock();
        next.job();
        next.job = nullptr;  // its bytes go before they stop counting
        lock.lock();
        m_queuedBytes -= std::min(m_queuedBytes, next.bytes);  // emptied by Stop meanwhile
    }
}
