#pragma once
// Folds the message records' log into their file on a thread of its own.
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
class RecordCheckpointer {
public:
    /// `file`: the records' database (UTF-8), in WAL mode.
    explicit RecordCheckpointer(std::string file);
    /// Ends the thread (a checkpoint under way ends first).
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
    void Run();

    const std::string m_file;
    int m_pages = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_wanted = false;
    bool m_stop = false;
    std::thread m_thread;  // last: started once the rest is set
};
