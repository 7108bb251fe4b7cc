#pragma once
// Folds the message records' log into their file on a thread of its own.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

/// Checkpoints the records' write-ahead log on a connection and thread of
/// its own once a commit leaves it at a size: a checkpoint copies megabytes
/// and syncs the disk twice, which on a busy disk held the GUI thread (the
/// committing one) up for 100 ms and more in a flood of long messages. The
/// commits themselves still sync the log: a record is on the disk before
/// the server is told it is stored.
///
/// A checkpoint copies what no reader still needs (passive: the writer never
/// waits for it). Once the whole log is in the file, the log is cut back to
/// nothing: that takes the writer's lock, which in a burst the writer holds
/// almost without a break, so the cut waits for a commit, and the writer
/// pauses half a millisecond after it to let the cut take the lock; its next
/// batch then waits for the cut: the frames of one batch copied and synced,
/// and readers waited for 5 ms at most, once per checkpoint. Without the cut
/// the writer starts the log over only when it begins a batch with the whole
/// log folded, which a burst never leaves time for. It folds what an
/// earlier run left on starting, and the whole log on ending, so the log
/// stays near the size that asks for a checkpoint across runs.
class RecordCheckpointer {
public:
    /// `file`: the records' database (UTF-8), in WAL mode.
    explicit RecordCheckpointer(std::string file);
    /// Folds the whole log (waiting a moment for a reader), then ends the thread.
    ~RecordCheckpointer();
    RecordCheckpointer(const RecordCheckpointer&) = delete;
    RecordCheckpointer& operator=(const RecordCheckpointer&) = delete;

    /// Takes the checkpoints of `db`, the writing connection, from it: one
    /// is asked for when a commit leaves `pages` pages or more in the log.
    /// The connection is unhooked (Unwatch) before this goes.
    void Watch(sqlite3* db, int pages);
    static void Unwatch(sqlite3* db);

private:
    static int OnCommit(void* self, sqlite3* db, const char* name, int pages);
    /// SQLite's busy handler while the log is cut: waits for the writer's
    /// next commit (or a moment), until the attempt's deadline.
    static int OnBusy(void* self, int tries);
    void Run();
    /// Folds the log; cuts it when all of it is folded. The `last` fold
    /// waits longer for readers, and for no commit.
    void FoldLog(sqlite3* db, bool last);
    /// Cuts the folded log back to nothing, waiting up to `wait` for the locks.
    bool Cut(sqlite3* db, std::chrono::milliseconds wait);

    const std::string m_file;
    int m_pages = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_wanted = true;  // what an earlier run left is folded first
    bool m_stop = false;
    unsigned long m_commits = 0;  // the writer's commits so far
    bool m_cutWaiting = false;  // a cut waits for the writer's next commit
    std::chrono::steady_clock::time_point m_busyUntil;  // the cut's deadline
    std::thread m_thread;  // last: started once the rest is set
};
