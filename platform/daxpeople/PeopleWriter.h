#pragma once
// The people store's writer: saves queued replies on a thread of its own so
// the GUI thread only hands them over.
#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/string.h>

struct OrgDepartRecord;
struct OrgUserRecord;

/// One Save's departments and users, encoded as UTF-8 on the handing thread
/// (wxString copies must not cross threads) and bound as they stand.
class PeopleBatch {
public:
    PeopleBatch(const wxString& server, const std::vector<OrgDepartRecord>& departs,
                const std::vector<OrgUserRecord>& users);

    static constexpr int kDepartValues = 4;  ///< id, name, parent, order
    static constexpr int kUserValues = 7;    ///< jid (lower case), name, title, depart, mobile, email, order
    size_t DepartCount() const { return m_departs; }
    size_t UserCount() const { return m_users; }
    const std::string& Server() const { return m_server; }
    /// Value `column` of department `row`, then of user `row`.
    std::pair<const char*, int> Depart(size_t row, int column) const { return Value(row * kDepartValues + column); }
    std::pair<const char*, int> User(size_t row, int column) const {
        return Value(m_departs * kDepartValues + row * kUserValues + column);
    }
    /// Hashes of the users' JIDs as stored (see HashJid).
    const std::vector<uint64_t>& JidHashes() const { return m_jidHashes; }

    /// The hash a user's stored JID (lower case, UTF-8) is known by.
    static uint64_t HashJid(const char* jid, size_t length);

private:
    void Append(const wxString& value, bool lower);
    std::pair<const char*, int> Value(size_t index) const {
        const uint32_t begin = index ? m_ends[index - 1] : 0;
        return {m_text.data() + begin, static_cast<int>(m_ends[index] - begin)};
    }

    std::string m_server;
    size_t m_departs = 0;
    size_t m_users = 0;
    std::string m_text;           // every value, back to back
    std::vector<uint32_t> m_ends;  // where each value ends in m_text
    std::vector<uint64_t> m_jidHashes;
};

/// Commits queued batches in submission order on its own connection: one
/// transaction per drain of the queue, each batch all or nothing within it.
/// A failure is logged and counted; the next batch is tried afresh.
class PeopleWriter {
public:
    /// Takes `db` (prepared as the store's own connection) and closes it.
    PeopleWriter(sqlite3* db, const wxString& path);
    /// Commits everything still queued, then stops.
    ~PeopleWriter();
    PeopleWriter(const PeopleWriter&) = delete;
    PeopleWriter& operator=(const PeopleWriter&) = delete;

    /// Queues `batch`; its sequence number (1, 2, ...).
    uint64_t Submit(PeopleBatch&& batch);
    /// Returns once the batch numbered `sequence` and all before it are done.
    void WaitFor(uint64_t sequence);
    /// The number of the last batch submitted (GUI thread).
    uint64_t Submitted() const { return m_submitted; }
    /// Returns once everything submitted so far is done.
    void WaitAll() { WaitFor(m_submitted); }
    /// The number of the last batch done (committed or failed): every one
    /// before it is done too.
    uint64_t Finished() const;
    /// Batches that failed since the last call.
    uint64_t TakeFailures();

private:
    void Run();
    void Commit(std::deque<PeopleBatch>& batches);
    bool Write(const PeopleBatch& batch);
    bool Exec(const char* sql, std::string* error);

    sqlite3* m_db;
    const std::string m_path;  // UTF-8, for log lines: no wxString is shared with the writer
    sqlite3_stmt* m_insertDepart = nullptr;
    sqlite3_stmt* m_insertUser = nullptr;

    mutable std::mutex m_mutex;
    std::condition_variable m_queued;  // work or stop for the writer
    std::condition_variable m_done;    // progress for waiters
    std::deque<PeopleBatch> m_queue;
    uint64_t m_submitted = 0;  // GUI side only; m_queue's last number under the lock
    uint64_t m_finished = 0;
    uint64_t m_failures = 0;
    bool m_stop = false;
    std::thread m_thread;  // last: starts after everything above exists
};
