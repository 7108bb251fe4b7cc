// Folds the message records' log into their file on a thread of its own.
#include "RecordCheckpointer.h"

#include <pthread.h>

#include <algorithm>

#include <sqlite3.h>

namespace {

/// How long a cut of the log waits for readers while the client runs: the
/// writer's next batch waits about as long behind it.
constexpr std::chrono::milliseconds kCutWait(5);
/// How long a cut waits for the writer's batch to commit.
constexpr std::chrono::milliseconds kCommitWait(1000);
/// The writer's pause after a commit that a cut waits for.
constexpr std::chrono::microseconds kCutPause(500);
/// How long the last fold waits for a reader to let go of the log.
constexpr std::chrono::milliseconds kLastFoldWait(1000);

/// A checkpoint's outcome: frames in the log, and of those in the file.
struct Fold {
    bool ok = false;
    int logFrames = -1;
    int foldedFrames = -1;
    bool Whole() const { return ok && logFrames >= 0 && foldedFrames == logFrames; }
};

Fold Checkpoint(sqlite3* db, int mode) {
    Fold fold;
    fold.ok = sqlite3_wal_checkpoint_v2(db, nullptr, mode, &fold.logFrames, &fold.foldedFrames) == SQLITE_OK;
    if (fold.ok && fold.logFrames < 0) {
        // A connection that has read nothing has not opened the log: SQLite
        // answers success with no work (-1 frames). A read opens it.
        sqlite3_exec(db, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr);
        fold.ok = sqlite3_wal_checkpoint_v2(db, nullptr, mode, &fold.logFrames, &fold.foldedFrames) == SQLITE_OK;
    }
    return fold;
}

}  // namespace

RecordCheckpointer::RecordCheckpointer(std::string file) : m_file(std::move(file)), m_thread([this] { Run(); }) {}

RecordCheckpointer::~RecordCheckpointer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void RecordCheckpointer::Watch(sqlite3* db, int pages) {
    m_pages = pages;
    // Replaces the connection's own checkpoint after its commits.
    sqlite3_wal_hook(db, &RecordCheckpointer::OnCommit, this);
}

void RecordCheckpointer::Unwatch(sqlite3* db) {
    if (db) sqlite3_wal_hook(db, nullptr, nullptr);
}

int RecordCheckpointer::OnCommit(void* self, sqlite3*, const char*, int pages) {
    auto* checkpointer = static_cast<RecordCheckpointer*>(self);
    bool cutWaiting = false;
    {
        std::lock_guard<std::mutex> lock(checkpointer->m_mutex);
        ++checkpointer->m_commits;
        if (pages >= checkpointer->m_pages) checkpointer->m_wanted = true;
        cutWaiting = checkpointer->m_cutWaiting;
    }
    checkpointer->m_wake.notify_all();
    // A cut waits for the writer's lock, which the next batch would take at
    // once: a moment's pause, once per checkpoint, lets the cut have it.
    if (cutWaiting) std::this_thread::sleep_for(kCutPause);
    return SQLITE_OK;
}

int RecordCheckpointer::OnBusy(void* self, int) {
    auto* checkpointer = static_cast<RecordCheckpointer*>(self);
    std::unique_lock<std::mutex> lock(checkpointer->m_mutex);
    const auto now = std::chrono::steady_clock::now();
    if (now >= checkpointer->m_busyUntil) return 0;
    // A reader lets go at no signal of ours: a commit or 1 ms, whichever first.
    const unsigned long commits = checkpointer->m_commits;
    checkpointer->m_wake.wait_until(lock, std::min(checkpointer->m_busyUntil, now + std::chrono::milliseconds(1)),
                                    [&] { return checkpointer->m_commits != commits; });
    return 1;
}

bool RecordCheckpointer::Cut(sqlite3* db, std::chrono::milliseconds wait) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_busyUntil = std::chrono::steady_clock::now() + wait;
    }
    return Checkpoint(db, SQLITE_CHECKPOINT_TRUNCATE).ok;
}

void RecordCheckpointer::FoldLog(sqlite3* db, bool last) {
    if (!Checkpoint(db, SQLITE_CHECKPOINT_PASSIVE).Whole()) return;  // a reader still needs part of it
    if (Cut(db, last ? kLastFoldWait : kCutWait) || last) return;
    // The writer is in a batch: the cut comes in the moment after its commit.
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const unsigned long commits = m_commits;
        m_cutWaiting = true;
        m_wake.wait_for(lock, kCommitWait, [&] { return m_stop || m_commits != commits; });
        m_cutWaiting = false;
        if (m_stop || m_commits == commits) return;
    }
    Cut(db, kCutWait);
}

void RecordCheckpointer::Run() {
    pthread_setname_np(pthread_self(), "records-ckpt");  // found by name in a process's task list
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(m_file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
    } else {
        // Its own fold at the end is the last: closing adds none.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_handler(db, &RecordCheckpointer::OnBusy, this);
    }
    for (;;) {
        bool stop = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_wanted; });
            stop = m_stop;
            m_wanted = false;
        }
        if (!db) {
            if (stop) break;
            continue;
        }
        if (stop) {
            // The writer has committed its last batch: the whole log goes into the file.
            FoldLog(db, true);
            break;
        }
        FoldLog(db, false);
    }
    sqlite3_close(db);
}
