#pragma once
// Whole records read on a thread of their own.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "MessageRecord.h"

class wxEvtHandler;

/// Reads one record whole at a time on its own thread, over a read-only
/// connection of its own: a long record costs the GUI thread only taking
/// it. A new request replaces one not yet answered; the answer of a
/// replaced one is never given. `owner` gives the answers on the GUI thread
/// and outlives this (a member of it); the thread ends with this.
class RecordReader {
public:
    using Done = std::function<void(std::optional<MessageRecord>)>;

    explicit RecordReader(wxEvtHandler& owner) : m_owner(owner) {}
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    /// Reads the record `id` from the store file `file`; `done` runs on the
    /// GUI thread with it, or with nothing when it cannot be read. GUI thread.
    void Read(const wxString& file, int64_t id, Done done);
    /// Forgets the request not yet answered. GUI thread.
    void Cancel();
    /// Whether a request waits for its answer.
    bool IsReading() const { return static_cast<bool>(m_done); }

private:
    struct Request {
        std::string file;
        int64_t id = 0;
        uint64_t serial = 0;
    };
    void Run();
    /// On the GUI thread: the answer of request `serial`.
    void Answer(uint64_t serial, std::optional<MessageRecord> record);

    wxEvtHandler& m_owner;
    uint64_t m_serial = 0;  // of the latest request (GUI thread)
    Done m_done;            // of the latest request, until answered (GUI thread)
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Request> m_waiting;  // under m_mutex
    bool m_stop = false;               // under m_mutex
    std::thread m_thread;              // started with the first request
};
