/*
 * Loads one stored message by id on a worker thread and delivers it to a callback queued through
 * m_owner. A newer Read replaces a request still waiting, and Answer drops a result whose serial
 * is out of date. Read, Cancel and Answer use m_done without the lock, so they must run on one
 * thread.
 */
#include "RecordReader.h"

#include <pthread.h>

#include <wx/event.h>

#include "DaxRecordManager.h"
#include "SqliteStmt.h"

RecordReader::~RecordReader() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_waiting.reset();
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

void RecordReader::Read(const wxString& file, int64_t id, Done done) {
    m_done = std::move(done);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting = Request{file.utf8_string(), id, ++m_serial};
    }
    m_wake.notify_one();
    // Started on the first Read; the request is already stored, so Run's wait finds it even though
    // the notify came earlier.
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
}

void RecordReader::Cancel() {
    // A load already running isn't interrupted; the raised serial makes its answer stale.
    m_done = nullptr;
    ++m_serial;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waiting.reset();
}

void RecordReader::Run() {
    pthread_setname_np(pthread_self(), "record-reader");  // found by name in a process's task list
    while (true) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_waiting; });
            if (m_stop) return;
            request = std::move(*m_waiting);
            m_waiting.reset();
        }
        std::optional<MessageRecord> record;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(request.file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
            SQLITE_OK) {
            sqlite3_busy_timeout(db, 2000);
            record = DaxRecordManager::LoadRecord(db, request.id);
        }
        // Needed after a failed open too, since SQLite may still hand back a handle.
        sqlite3_close(db);
        // Queued under the lock: the destructor, which takes it, then knows no answer is on its way.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop) return;
        const uint64_t serial = request.serial;
        m_owner.CallAfter([this, serial, record = std::move(record)]() mutable { Answer(serial, std::move(record)); });
    }
}

void RecordReader::Answer(uint64_t serial, std::optional<MessageRecord> record) {
    if (serial != m_serial || !m_done) return;  // replaced or cancelled meanwhile
    // Moved out before the call, so that a callback which starts another Read keeps its new
    // m_done.
    const Done done = std::move(m_done);
    m_done = nullptr;
    done(std::move(record));
}
