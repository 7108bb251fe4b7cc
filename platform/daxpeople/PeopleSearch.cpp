/*
 * Finds people by account or name, either directly through the two query functions or on a search
 * thread. Start and Cancel change the one waiting job and the latest ticket under the mutex; the
 * thread takes the job, waits for the saves it must see, and reports the own organisation first
 * and the others second. Raising the ticket makes the running search stale, so it stops and its
 * remaining results are dropped.
 */
#include "PeopleSearch.h"

#include <wx/log.h>

#include "DaxPeopleStore.h"
#include "PeopleWriter.h"
#include "SqliteStmt.h"

using Stmt = talvix::SqliteStmt;

std::vector<OrgUserRecord> QueryPeople(sqlite3* db, const wxString& server, const wxString& text, int start, int count,
                                       bool withDownloaded) {
    std::vector<OrgUserRecord> out;
    // SQLite takes a negative LIMIT as no limit, so such a count must not reach the query.
    if (start < 0 || count <= 0) return out;
    // The account is the part before the @: for anna@host instr gives 5 and substr takes 4
    // characters, while the appended @ keeps a JID without one whole. Parameter 2 switches the
    // downloaded half on or off, and ordering by jid after name keeps pages stable among equal
    // names.
    Stmt q(db,
           "SELECT jid, name, title, depart, mobile, email, ord FROM ("
           " SELECT jid, name, title, depart, mobile, email, ord FROM users WHERE server = ?1"
           " UNION ALL"
           " SELECT lower(userjid), username, label, departid, mobile, email, priority FROM daxuser_simple s"
           " WHERE ?2 AND NOT EXISTS(SELECT 1 FROM users u WHERE u.server = ?1 AND u.jid = lower(s.userjid)))"
           " WHERE substr(jid, 1, instr(jid || '@', '@') - 1) LIKE ?3 ESCAPE '\\' OR name LIKE ?3 ESCAPE '\\'"
           " ORDER BY name COLLATE NOCASE, jid LIMIT ?4 OFFSET ?5;");
    if (!q) return out;
    q.Bind(1, server);
    q.Bind(2, static_cast<int64_t>(withDownloaded ? 1 : 0));
    q.Bind(3, "%" + talvix::EscapeLike(text) + "%");
    q.Bind(4, static_cast<int64_t>(count));
    q.Bind(5, static_cast<int64_t>(start));
    while (q.Step() == SQLITE_ROW)
        out.push_back(OrgUserRecord{q.Text(0), q.Text(1), q.Text(2), q.Text(3), q.Text(4), q.Text(5), q.Text(6)});
    return out;
}

std::vector<OrgUserRecord> QueryPeopleElsewhere(sqlite3* db, const wxString& server, const wxString& text, int count) {
    std::vector<OrgUserRecord> out;
    if (count <= 0) return out;
    Stmt q(db,
           "SELECT jid, name, title, depart, mobile, email, ord FROM users WHERE server <> ?1"
           " AND (substr(jid, 1, instr(jid || '@', '@') - 1) LIKE ?2 ESCAPE '\\' OR name LIKE ?2 ESCAPE '\\')"
           " ORDER BY name COLLATE NOCASE, jid LIMIT ?3;");
    if (!q) return out;
    q.Bind(1, server);
    q.Bind(2, "%" + talvix::EscapeLike(text) + "%");
    q.Bind(3, static_cast<int64_t>(count));
    while (q.Step() == SQLITE_ROW)
        out.push_back(OrgUserRecord{q.Text(0), q.Text(1), q.Text(2), q.Text(3), q.Text(4), q.Text(5), q.Text(6)});
    return out;
}

PeopleSearch::PeopleSearch(const wxString& path, PeopleWriter* writer)
    : m_path(path.utf8_string()), m_writer(writer), m_thread([this] { Run(); }) {}

PeopleSearch::~PeopleSearch() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_next.reset();
        ++m_latest;  // the running search stops at its next step
    }
    m_wake.notify_one();
    // The thread uses both the connection and the writer, so it has to end before the connection
    // closes and while the writer still exists.
    m_thread.join();
    sqlite3_close(m_db);
}

uint64_t PeopleSearch::Start(const Query& query, uint64_t writes, Found found) {
    uint64_t ticket;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ticket = ++m_latest;
        // A job still waiting here is replaced, and its callback never runs.
        m_next = Job{ticket, writes, query, std::move(found)};
    }
    m_wake.notify_one();
    return ticket;
}

void PeopleSearch::Cancel() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_next.reset();
    ++m_latest;
}

void PeopleSearch::Run() {
    for (;;) {
        std::optional<Job> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_next; });
            if (m_stop) return;
            // Swapping empties the slot, and the job then runs without the lock, so Start and
            // Cancel do not wait for a search to finish.
            job.swap(m_next);
        }
        RunJob(*job);
    }
}

void PeopleSearch::RunJob(Job& job) {
    // The progress handler is set once per connection and receives only this object, so the ticket
    // it checks must be renewed for each job.
    m_running = job.ticket;
    if (m_writer) m_writer->WaitFor(job.writes);
    if (Stale(job.ticket)) return;
    if (!m_db) {
        if (sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            wxLogWarning("cannot search the people store %s", wxString::FromUTF8(m_path));
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_db, 2000);
        // A newer search (or the end) stops the statement running within a few thousand steps.
        sqlite3_progress_handler(
            m_db, 4000, [](void* self) { return static_cast<PeopleSearch*>(self)->Stale(
                                                 static_cast<PeopleSearch*>(self)->m_running) ? 1 : 0; },
            this);
    }
    std::vector<OrgUserRecord> own = QueryPeople(m_db, job.query.server, job.query.text, 0, job.query.ownCount, true);
    // An interrupted query ends early with only part of its rows; this check keeps such a list
    // from being delivered.
    if (Stale(job.ticket)) return;
    job.found(job.ticket, 1, std::move(own));
    std::vector<OrgUserRecord> other = QueryPeopleElsewhere(m_db, job.query.server, job.query.text, job.query.otherCount);
    if (Stale(job.ticket)) return;
    job.found(job.ticket, 2, std::move(other));
}
