/*
 * Takes encoded reply batches from the submitting thread and writes them to SQLite on one
 * background thread. A batch becomes a flat run of UTF-8 values when it is built. Submit queues
 * and numbers it, Run swaps out the whole queue, and Commit stores each batch through Write under
 * a savepoint. Run then raises the finished count, which WaitFor watches. The queue, the counters
 * and the stop flag are shared under one mutex, while after construction the connection and its
 * statements belong to the writer thread until the destructor has joined it.
 */
#include "PeopleWriter.h"

#include <sys/resource.h>
#include <unistd.h>

#include <wx/log.h>

#include "DaxPeopleStore.h"

namespace {
// Parameter 1 is the server, and parameters 2 onward follow the order in which PeopleBatch appends
// a row's values, so ?2 is id and ?5 is ord. Change the columns here, the appends and
// kDepartValues together; the same goes for users and kUserValues.
constexpr const char* kInsertDepart = "INSERT OR REPLACE INTO departs(server, id, name, parent, ord) VALUES(?,?,?,?,?);";
constexpr const char* kInsertUser =
    "INSERT OR REPLACE INTO users(server, jid, name, title, depart, mobile, email, ord) VALUES(?,?,?,?,?,?,?,?);";
}  // namespace

// All departments come first, then all users, and the accessors find a value by position alone.
// With 2 departments, user 1's jid is value 2 * 4 + 1 * 7 + 0 = 15.
PeopleBatch::PeopleBatch(const wxString& server, const std::vector<OrgDepartRecord>& departs,
                         const std::vector<OrgUserRecord>& users)
    : m_server(server.utf8_str().data()), m_departs(departs.size()), m_users(users.size()) {
    m_ends.reserve(departs.size() * kDepartValues + users.size() * kUserValues);
    // The byte counts per row are only a starting size; longer text makes the string grow.
    m_text.reserve(departs.size() * 40 + users.size() * 80);
    m_jidHashes.reserve(users.size());
    for (const OrgDepartRecord& d : departs) {
        Append(d.id, false);
        Append(d.name, false);
        Append(d.parent, false);
        Append(d.order, false);
    }
    for (const OrgUserRecord& u : users) {
        Append(u.jid, true);
        // Hashes the bytes just stored, so the hash matches the lowered JID. The pointer must be
        // used before the next Append, which may move m_text.
        const std::pair<const char*, int> jid = Value(m_ends.size() - 1);
        m_jidHashes.push_back(HashJid(jid.first, static_cast<size_t>(jid.second)));
        Append(u.name, false);
        Append(u.title, false);
        Append(u.depart, false);
        Append(u.mobile, false);
        Append(u.email, false);
        Append(u.order, false);
    }
}

// An empty value adds no bytes but still records an end, equal to the one before it. Skipping it
// would shift every later value by one column.
void PeopleBatch::Append(const wxString& value, bool lower) {
    // Most values are plain ASCII: narrowed (and lowered) as they stand
    // instead of through the UTF-8 encoder's two passes.
    const auto wide = value.wc_str();
    const size_t length = value.length();
    size_t n = 0;
    while (n < length && static_cast<unsigned long>(wide[n]) < 0x80) ++n;
    if (n == length) {
        const size_t at = m_text.size();
        m_text.append(length, '\0');
        for (size_t i = 0; i < length; ++i) {
            char c = static_cast<char>(wide[i]);
            if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            m_text[at + i] = c;
        }
    } else {
        const wxScopedCharBuffer utf8 = lower ? value.Lower().utf8_str() : value.utf8_str();
        m_text.append(utf8.data(), utf8.length());
    }
    // Ends are 32-bit offsets, so the text of one batch must stay below 4 GiB.
    m_ends.push_back(static_cast<uint32_t>(m_text.size()));
}

uint64_t PeopleBatch::HashJid(const char* jid, size_t length) {
    // FNV-1a: a collision only makes a lookup wait for a write it need not.
    uint64_t hash = 1469598103934665603ull;
    // The unsigned cast keeps bytes from 0x80 up from being sign-extended, so the hash does not
    // depend on whether char is signed.
    for (size_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(jid[i])) * 1099511628211ull;
    return hash;
}

PeopleWriter::PeopleWriter(sqlite3* db, const wxString& path)
    : m_db(db), m_path(path.utf8_str().data()), m_thread(&PeopleWriter::Run, this) {}

// The join comes first because the thread may still be using the statements. They are finalized
// before the close, since sqlite3_close refuses a connection with open statements. Finalizing one
// that was never prepared does nothing.
PeopleWriter::~PeopleWriter() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_queued.notify_one();
    m_thread.join();
    sqlite3_finalize(m_insertDepart);
    sqlite3_finalize(m_insertUser);
    sqlite3_close(m_db);
}

// The push and the count share one lock, so a batch's number matches its place in the queue.
uint64_t PeopleWriter::Submit(PeopleBatch&& batch) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(batch));
        ++m_submitted;
    }
    m_queued.notify_one();
    return m_submitted;
}

// Returns at once for 0 or a number already done. Failed batches count as done too, so a return
// does not prove that the rows were saved; TakeFailures tells that.
void PeopleWriter::WaitFor(uint64_t sequence) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return m_finished >= sequence; });
}

uint64_t PeopleWriter::Finished() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished;
}

uint64_t PeopleWriter::TakeFailures() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read and reset under one lock, so a failure counted in between is not lost.
    const uint64_t failures = m_failures;
    m_failures = 0;
    return failures;
}

void PeopleWriter::Run() {
    // Writing the copy may wait: the GUI thread and the session feeding it go first.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    std::deque<PeopleBatch> batches;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_queued.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty()) return;  // stopping, and everything is written
            // The local deque is empty here, so the swap empties the queue and Submit can go on
            // while the commit runs without the lock.
            batches.swap(m_queue);
        }
        Commit(batches);
        const size_t count = batches.size();
        batches.clear();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Raised only after Commit, so waiters see the transaction finished and its failures
            // counted. With 4 done and batches 5 to 7 drained, it becomes 7 and a WaitFor(6)
            // returns.
            m_finished += count;
        }
        m_done.notify_all();
    }
}

void PeopleWriter::Commit(std::deque<PeopleBatch>& batches) {
    // The write lock is taken up front: once held, no batch waits on the
    // organisation download's connection half way.
    std::string error;
    size_t failed = 0;
    if (!Exec("BEGIN IMMEDIATE;", &error)) {
        failed = batches.size();
    } else {
        for (const PeopleBatch& batch : batches) {
            // Each batch stands or falls alone, as its own Save did.
            if (!Exec("SAVEPOINT batch;", &error)) {
                ++failed;
                continue;
            }
            const bool written = Write(batch);
            if (!written) {
                // Fetched before the rollback, because the next call on the connection replaces
                // the message.
                error = sqlite3_errmsg(m_db);
                ++failed;
                Exec("ROLLBACK TO batch;", nullptr);
            }
            // ROLLBACK TO undoes the rows but leaves the savepoint open, so the release is needed
            // after a failure as well.
            Exec("RELEASE batch;", nullptr);
        }
        if (!Exec("COMMIT;", &error)) {
            Exec("ROLLBACK;", nullptr);
            // Set, not added: the rollback loses every batch, including those counted above. If 1
            // of 5 failed and the commit then fails, the count is 5, not 6.
            failed = batches.size();
        }
    }
    if (failed == 0) return;
    wxLogWarning("the people store %s could not save %zu of %zu replies: %s", wxString::FromUTF8(m_path), failed,
                 batches.size(), wxString::FromUTF8(error));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures += failed;
}

// Stops at the first row that fails; the rows already inserted are undone by the caller's
// savepoint.
bool PeopleWriter::Write(const PeopleBatch& batch) {
    // Prepared on first use, kept for the connection's life: a fill saves
    // a thousand replies.
    if (!m_insertDepart && sqlite3_prepare_v2(m_db, kInsertDepart, -1, &m_insertDepart, nullptr) != SQLITE_OK)
        return false;
    if (!m_insertUser && sqlite3_prepare_v2(m_db, kInsertUser, -1, &m_insertUser, nullptr) != SQLITE_OK) return false;
    const std::string& server = batch.Server();
    auto run = [&](sqlite3_stmt* stmt, int values, auto value) {
        // SQLITE_STATIC makes SQLite keep the pointer instead of a copy. The batch outlives the
        // step, and every parameter is bound again before the next one.
        sqlite3_bind_text(stmt, 1, server.data(), static_cast<int>(server.size()), SQLITE_STATIC);
        for (int column = 0; column < values; ++column) {
            const std::pair<const char*, int> text = value(column);
            sqlite3_bind_text(stmt, column + 2, text.first, text.second, SQLITE_STATIC);
        }
        const bool done = sqlite3_step(stmt) == SQLITE_DONE;
        // A statement must be reset before it can be bound again, also after a failed step.
        sqlite3_reset(stmt);
        return done;
    };
    for (size_t row = 0; row < batch.DepartCount(); ++row)
        if (!run(m_insertDepart, PeopleBatch::kDepartValues, [&](int c) { return batch.Depart(row, c); }))
            return false;
    for (size_t row = 0; row < batch.UserCount(); ++row)
        if (!run(m_insertUser, PeopleBatch::kUserValues, [&](int c) { return batch.User(row, c); })) return false;
    return true;
}

// On failure the message from sqlite3_exec is copied into `error`, when given, and then freed; on
// success `error` keeps its old text.
bool PeopleWriter::Exec(const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (error) *error = message ? message : sqlite3_errmsg(m_db);
    sqlite3_free(message);
    return false;
}
