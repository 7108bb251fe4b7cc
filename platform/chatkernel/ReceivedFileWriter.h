#pragma once
// Writing a received file's bytes so that the file is on the disk when the
// transfer says it arrived. While the rest still comes, a thread of the
// writer's own syncs what has come so far, so the final sync waits only for
// the tail: syncing a large file at its end took as long again as a tenth of
// its transfer, and without any sync its whole writing fell on whoever next
// renamed or synced (the GUI thread, when it put the file under its name).
// No wx; run on a transfer's worker.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace talvix::received {

class FileWriter {
public:
    /// Takes `fd` (closed with the writer), an empty file or one to append to.
    explicit FileWriter(int fd) : m_fd(fd) {}
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    int Fd() const { return m_fd; }
    /// Where the file ends now, when it held bytes already or was cut.
    void EndsAt(int64_t end) { m_synced = m_end = end; }
    /// Appends all `n` bytes; false when the file cannot take them.
    bool Write(const char* data, size_t n);
    /// Waits until every byte written is on the disk; false when the disk failed.
    bool Finish();

private:
    void SyncAside();

    int m_fd;
    int64_t m_synced = 0;  // bytes written when the latest sync began
    int64_t m_end = 0;     // bytes written
    std::thread m_syncer;  // at most one sync under way
    std::atomic<bool> m_syncing{false};
    std::atomic<bool> m_syncFailed{false};
};

}  // namespace talvix::received
