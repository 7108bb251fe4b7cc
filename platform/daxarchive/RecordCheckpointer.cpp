// Folds the message records' log into their file on a thread of its own.
#include "RecordCheckpointer.h"

#include <pthread.h>

#include <sqlite3.h>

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
    if (pages < checkpointer->m_pages) return SQLITE_OK;
    {
        std::lock_guard<std::mutex> lock(checkpointer->m_mutex);
        checkpointer->m_wanted = true;
    }
    checkpointer->m_wake.notify_one();
    return SQLITE_OK;
}

void RecordCheckpointer::Run() {
    pthread_setname_np(pthread_self(), "records-ckpt");  // found by name in a process's task list
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(m_file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        // Closing leaves the log to the next checkpoint, as the writing connection does.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_wanted; });
            if (m_stop) break;
            m_wanted = false;
        }
        // Passive: the writer never waits for it; what a reader still needs stays in the log.
        if (db) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    sqlite3_close(db);
}
