// The local people store over SQLite.
#include "DaxPeopleStore.h"

#include <algorithm>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/log.h>

#include "PeopleWriter.h"
#include "SqliteStmt.h"

namespace {

// One slot holds the open store, so at most one folder's store is open at a time; ForFolder fills
// it and Close empties it.
std::unique_ptr<DaxPeopleStore>& Current() {
    static std::unique_ptr<DaxPeopleStore> store;
    return store;
}

using Stmt = talvix::SqliteStmt;

}  // namespace

DaxPeopleStore* DaxPeopleStore::ForFolder(const wxString& folder) {
    if (folder.empty()) return nullptr;
    const wxString path = wxFileName(folder, "User.db").GetFullPath();
    std::unique_ptr<DaxPeopleStore>& cur = Current();
    if (cur && cur->m_path == path) return cur.get();
    // Closing the old store writes out its queued saves and makes earlier pointers to it invalid.
    // If a step below fails the slot stays empty, so the next call tries again.
    cur.reset();
    if (!PrepareFile(path)) return nullptr;
    std::unique_ptr<DaxPeopleStore> store(new DaxPeopleStore());
    if (!store->Open(path)) return nullptr;
    cur = std::move(store);
    return cur.get();
}

void DaxPeopleStore::Close() { Current().reset(); }

DaxPeopleStore::~DaxPeopleStore() {
    m_search.reset();  // may wait for the writer
    m_writer.reset();  // writes what is queued first
    m_statements.reset();  // an open statement would keep the connection open
    sqlite3_close(m_db);
}

bool DaxPeopleStore::PrepareFile(const wxString& path) {
    const wxFileName name(path);
    // The organisation's directory is private to the user.
    if (!wxFileName::DirExists(name.GetPath()) && !wxFileName::Mkdir(name.GetPath(), 0700, wxPATH_MKDIR_FULL))
        return false;
    if (name.FileExists()) return true;
    // The file is made here so that it starts with mode 0600 instead of the mode SQLite would give
    // it; O_EXCL makes the open fail if the file has appeared since the check above.
    const int fd = ::open(path.utf8_str().data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return name.FileExists();  // another opener was quicker
    ::close(fd);
    return true;
}

bool DaxPeopleStore::PrepareConnection(sqlite3* db, wxString* error) {
    // Set before the schema runs, so that its statements can already wait up to 2 seconds for a
    // lock held by another connection.
    sqlite3_busy_timeout(db, 2000);
    // WAL with normal sync: a commit per arriving department or downloaded
    // chunk costs no fsync, and the tree reads while the download writes; a
    // crash loses at most the last commits, which the server gives again.
    // Users are keyed by JID: every lookup of the download is one index probe.
    static const char* const kSchema =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS departs(server TEXT NOT NULL, id TEXT NOT NULL, name TEXT, parent TEXT,"
        " ord TEXT, PRIMARY KEY(server, id));"
        "CREATE TABLE IF NOT EXISTS users(server TEXT NOT NULL, jid TEXT NOT NULL, name TEXT, title TEXT,"
        " depart TEXT, mobile TEXT, email TEXT, ord TEXT, PRIMARY KEY(server, jid));"
        "CREATE INDEX IF NOT EXISTS users_jid ON users(jid);"
        "CREATE TABLE IF NOT EXISTS daxuser_simple(userjid TEXT PRIMARY KEY COLLATE NOCASE, username TEXT,"
        " abcname TEXT, sex INTEGER, departid TEXT, nick TEXT, priority TEXT, updateTime TEXT, selfpriority TEXT,"
        " fulljid TEXT, label TEXT, voipphone TEXT, phone TEXT, mobile TEXT, email TEXT, usertype TEXT);"
        "CREATE TABLE IF NOT EXISTS daxuser_rich(userjid TEXT PRIMARY KEY COLLATE NOCASE, age TEXT);";
    char* message = nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &message) == SQLITE_OK) return true;
    // SQLite allocates the message, so it is freed below; when it is null the connection's own
    // error text is used. Closing the connection is left to the caller.
    if (error) *error = wxString::FromUTF8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

namespace {
/// A prepared connection to the store's file, or null (logged).
sqlite3* OpenConnection(const wxString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.utf8_str().data(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        wxLogWarning("cannot open the people store %s", path);
        // A failed open usually still yields a handle that must be closed, and closing null does
        // nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // A damaged or foreign file is not ours to repair: the tree is fetched again.
    wxString error;
    if (!DaxPeopleStore::PrepareConnection(db, &error)) {
        wxLogWarning("the people store %s is unusable: %s", path, error);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}
}  // namespace

bool DaxPeopleStore::Open(const wxString& path) {
    m_db = OpenConnection(path);
    if (!m_db) return false;
    // The writer gets a connection of its own, apart from the one used for reads. The path is set
    // only once both are open.
    sqlite3* writes = OpenConnection(path);
    if (!writes) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    m_path = path;
    m_statements = std::make_unique<talvix::SqliteStmtCache>();
    m_writer = std::make_unique<PeopleWriter>(writes, path);
    return true;
}

void DaxPeopleStore::AwaitWrites() const {
    if (!m_writer) return;
    m_writer->WaitAll();
    m_pendingUsers.clear();
}

void DaxPeopleStore::AwaitWritesOf(const wxString& jid) const {
    if (!m_writer || m_pendingUsers.empty()) return;
    // A batch of one user is built only to hash the JID just as Save does. Should two JIDs share a
    // hash, the entry holds the later write, so the wait may be longer than needed but not too
    // short.
    const PeopleBatch key(wxString(), {}, {OrgUserRecord{jid}});
    const auto pending = m_pendingUsers.find(key.JidHashes().front());
    if (pending == m_pendingUsers.end()) return;
    m_writer->WaitFor(pending->second);
    m_pendingUsers.erase(pending);
}

// Waiting comes first, so that a write still queued is counted if it fails. Without a writer
// nothing was queued, and the answer is true.
bool DaxPeopleStore::Flush() {
    if (!m_writer) return true;
    AwaitWrites();
    return m_writer->TakeFailures() == 0;
}

bool DaxPeopleStore::Exec(const char* sql) const {
    char* error = nullptr;
    if (!m_db || sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        if (error) wxLogDebug("people store: %s", error);
        sqlite3_free(error);
        return false;
    }
    return true;
}

// Merges two sources: the downloaded row fills name, department, title, mobile and email only when
// the tree has no row, but its phone, type and sex are taken in both cases. An empty name tells
// the caller that there is no record.
USER_SIMPLE_INFO DaxPeopleStore::GetUserSimpleInfo(const wxString& jid) const {
    USER_SIMPLE_INFO info;
    if (!m_statements) return info;
    AwaitWritesOf(jid);
    Stmt q(*m_statements, m_db, "SELECT name, depart, title, mobile, email FROM users WHERE jid = ? LIMIT 1;");
    if (!q) return info;
    // The users table compares JIDs exactly, hence the lower case, while userjid below ignores
    // case and takes the JID as given. The same JID can be stored for several servers, so one row
    // is picked.
    q.Bind(1, jid.Lower());
    const bool inTree = q.Step() == SQLITE_ROW;
    if (inTree) {
        info.name = q.Text(0);
        info.depart = q.Text(1);
        info.title = q.Text(2);
        info.mobile = q.Text(3);
        info.email = q.Text(4);
    }
    // The downloaded organisation adds the phone, type and sex, and is the
    // whole record of a user the tree never showed.
    Stmt d(*m_statements, m_db,
           "SELECT username, departid, label, mobile, email, voipphone, usertype, sex FROM daxuser_simple"
           " WHERE userjid = ?;");
    if (d) {
        d.Bind(1, jid);
        if (d.Step() == SQLITE_ROW) {
            if (!inTree) {
                info.name = d.Text(0);
                info.depart = d.Text(1);
                info.title = d.Text(2);
                info.mobile = d.Text(3);
                info.email = d.Text(4);
            }
            info.voipPhone = d.Text(5);
            info.userType = d.Text(6);
            info.sex = static_cast<int>(d.Int(7));
            // An empty name would read as no record, so the JID stands in for it.
            if (info.name.empty()) info.name = jid;
        }
    }
    // A record without a name still counts as a record.
    if (inTree && info.name.empty()) info.name = jid;
    return info;
}

bool DaxPeopleStore::DeleteAll() {
    // Saves still queued would otherwise land after the delete and bring rows back. The tables of
    // the downloaded organisation are not touched.
    AwaitWrites();
    return Exec("DELETE FROM users; DELETE FROM departs;");
}

bool DaxPeopleStore::Save(const wxString& server, const std::vector<OrgDepartRecord>& departs,
                          const std::vector<OrgUserRecord>& users) {
    if (!m_writer) return false;
    PeopleBatch batch(server, departs, users);
    // The hashes are taken before the batch is moved into the writer. A result of true means only
    // that the records are queued; a write that fails later shows in Flush.
    const std::vector<uint64_t> jids = batch.JidHashes();
    const uint64_t sequence = m_writer->Submit(std::move(batch));
    for (const uint64_t jid : jids) m_pendingUsers[jid] = sequence;
    // The threshold starts at 0, so the first save with users sweeps and raises it to at least
    // 4096. If 5000 users still wait after a sweep, the next one comes only above 10000 entries,
    // which keeps the walks over the map rare.
    if (m_pendingUsers.size() > m_sweepAt) {
        // A long fill without lookups: forget the users already written.
        const uint64_t finished = m_writer->Finished();
        for (auto it = m_pendingUsers.begin(); it != m_pendingUsers.end();)
            it = it->second <= finished ? m_pendingUsers.erase(it) : std::next(it);
        m_sweepAt = std::max<size_t>(4096, 2 * m_pendingUsers.size());
    }
    return true;
}

std::vector<OrgDepartRecord> DaxPeopleStore::LoadDeparts(const wxString& server) const {
    std::vector<OrgDepartRecord> out;
    AwaitWrites();
    Stmt q(m_db, "SELECT id, name, parent, ord FROM departs WHERE server = ? ORDER BY rowid;");
    if (!q) return out;
    q.Bind(1, server);
    while (q.Step() == SQLITE_ROW) out.push_back(OrgDepartRecord{q.Text(0), q.Text(1), q.Text(2), q.Text(3)});
    return out;
}

// Rows are taken after a rowid and not by offset, so a late slice need not step over all the
// earlier ones. Once the rows run out, a slice comes back shorter than the limit.
std::vector<OrgUserRecord> DaxPeopleStore::LoadUsers(const wxString& server, int64_t* cursor, int limit,
                                                     bool withDownloaded) const {
    std::vector<OrgUserRecord> out;
    AwaitWrites();
    if (!cursor) return out;
    // A cursor >= 0 is a position in `users`; below 0, -1 - position in
    // `daxuser_simple`, whose rows come after those of the tree.
    if (*cursor >= 0) {
        Stmt q(m_db, "SELECT rowid, jid, name, title, depart, mobile, email, ord FROM users"
                     " WHERE server = ? AND rowid > ? ORDER BY rowid LIMIT ?;");
        if (!q) return out;
        q.Bind(1, server);
        q.Bind(2, *cursor);
        q.Bind(3, static_cast<int64_t>(limit));
        while (q.Step() == SQLITE_ROW) {
            *cursor = q.Int(0);
            out.push_back(OrgUserRecord{q.Text(1), q.Text(2), q.Text(3), q.Text(4), q.Text(5), q.Text(6), q.Text(7)});
        }
        // A full slice returns with the cursor still in the tree, even when it took the last row;
        // the next call then finds none there and moves on to the downloaded rows.
        if (!withDownloaded || static_cast<int>(out.size()) == limit) return out;
        *cursor = -1;
    }
    if (!withDownloaded) return out;
    // Users that the tree of this server already has are left out, so they do not appear twice;
    // one known only under another server still comes.
    Stmt d(m_db, "SELECT rowid, userjid, username, label, departid, mobile, email, priority FROM daxuser_simple s"
                 " WHERE rowid > ? AND NOT EXISTS(SELECT 1 FROM users u WHERE u.server = ? AND u.jid = lower(s.userjid))"
                 " ORDER BY rowid LIMIT ?;");
    if (!d) return out;
    // With limit 100 and 30 tree users left, the cursor is now -1, so at most 70 rows after rowid
    // 0 are asked for. If the last of them has rowid 12, the cursor becomes -13 and the next call
    // goes on after 12.
    d.Bind(1, -1 - *cursor);
    d.Bind(2, server);
    d.Bind(3, static_cast<int64_t>(limit - static_cast<int>(out.size())));
    while (d.Step() == SQLITE_ROW) {
        *cursor = -1 - d.Int(0);
        out.push_back(
            OrgUserRecord{d.Text(1).Lower(), d.Text(2), d.Text(3), d.Text(4), d.Text(5), d.Text(6), d.Text(7)});
    }
    return out;
}

int DaxPeopleStore::CountUsers(const wxString& server) const {
    AwaitWrites();
    Stmt q(m_db, "SELECT COUNT(*) FROM users WHERE server = ?;");
    if (!q) return 0;
    q.Bind(1, server);
    return q.Step() == SQLITE_ROW ? static_cast<int>(q.Int(0)) : 0;
}

std::vector<OrgUserRecord> DaxPeopleStore::SearchUsers(const wxString& server, const wxString& text, int start,
                                                       int count, bool withDownloaded) const {
    AwaitWrites();
    return QueryPeople(m_db, server, text, start, count, withDownloaded);
}

std::vector<OrgUserRecord> DaxPeopleStore::SearchUsersElsewhere(const wxString& server, const wxString& text,
                                                                int count) const {
    AwaitWrites();
    return QueryPeopleElsewhere(m_db, server, text, count);
}

uint64_t DaxPeopleStore::SearchInBackground(const PeopleSearch::Query& query, PeopleSearch::Found found) {
    if (!m_search) m_search = std::make_unique<PeopleSearch>(m_path, m_writer.get());
    // The count of submitted writes is read now, on the calling thread, so the search sees the
    // saves made before it and need not wait for later ones.
    return m_search->Start(query, m_writer ? m_writer->Submitted() : 0, std::move(found));
}

void DaxPeopleStore::CancelSearch() {
    if (m_search) m_search->Cancel();
}

std::vector<OrgUserRecord> DaxPeopleStore::LoadVoipUsers(int count) const {
    std::vector<OrgUserRecord> out;
    AwaitWrites();
    // SQLite takes a negative LIMIT as no limit, so such a count is refused first.
    if (count <= 0) return out;
    Stmt q(m_db,
           "SELECT lower(userjid), username, voipphone FROM daxuser_simple WHERE voipphone IS NOT NULL"
           " AND voipphone <> '' ORDER BY username COLLATE NOCASE, userjid LIMIT ?1;");
    if (!q) return out;
    q.Bind(1, static_cast<int64_t>(count));
    while (q.Step() == SQLITE_ROW) {
        OrgUserRecord user;
        user.jid = q.Text(0);
        user.name = q.Text(1);
        user.mobile = q.Text(2);
        out.push_back(user);
    }
    return out;
}
