#include "ReceivedFileWriter.h"

#include <unistd.h>

#include <cerrno>

namespace talvix::received {
namespace {
// How much may come before the next sync begins.
const int64_t kSyncEvery = int64_t(4) << 20;

/// fdatasync; EINVAL is a file that cannot be synced (a pipe or a special file), where nothing is lost.
bool SyncData(int fd) { return fdatasync(fd) == 0 || errno == EINVAL; }
}  // namespace

FileWriter::~FileWriter() {
    // The sync under way uses the descriptor.
    if (m_syncer.joinable()) m_syncer.join();
    if (m_fd >= 0) close(m_fd);
}

bool FileWriter::Write(const char* data, size_t n) {
    for (size_t done = 0; done < n;) {
        const ssize_t w = write(m_fd, data + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    m_end += static_cast<int64_t>(n);
    if (m_end - m_synced >= kSyncEvery && !m_syncing.load()) SyncAside();
    return true;
}

void FileWriter::SyncAside() {
    if (m_syncer.joinable()) m_syncer.join();  // ended already: m_syncing is false
    m_synced = m_end;
    m_syncing = true;
    m_syncer = std::thread([this] {
        if (!SyncData(m_fd)) m_syncFailed = true;
        m_syncing = false;
    });
}

bool FileWriter::Finish() {
    if (m_fd < 0) return false;
    if (m_syncer.joinable()) m_syncer.join();
    // What came after the last sync began; little or nothing when it covered the end.
    return SyncData(m_fd) && !m_syncFailed.load();
}

}  // namespace talvix::received
