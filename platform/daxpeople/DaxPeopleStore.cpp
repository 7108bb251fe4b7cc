// The local people store over SQLite.
#include "DaxPeopleStore.h"

#include <sqlite3.h>

#include <wx/filename.h>
#include <wx/log.h>

#include "SqliteStmt.h"

namespace {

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
    cur.reset();
    if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL)) return nullptr;
    std::unique_ptr<DaxPeopleStore> store(new DaxPeopleStore());
    if (!store->Open(path)) return nullptr;
    cur = std::move(store);
    return cur.get();
}

void DaxPeopleStore::Close() { Current().reset(); }

DaxPeopleStore::~DaxPeopleStore() { sqlite3_close(m_db); }

bool DaxPeopleStore::Open(const wxString& path) {
    const wxScopedCharBuffer utf8 = path.utf8_str();
    if (sqlite3_open_v2(utf8.data(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        wxLogWarning("cannot open the people store %s", path);
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    m_path = path;
    sqlite3_busy_timeout(m_db, 2000);
    // A damaged or foreign file is not ours to repair: the tree is fetched again.
    // WAL with normal sync: a commit per arriving department costs no fsync;
    // a crash loses at most the last replies, which the next sign-in fetches again.
    if (!Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") ||
        !Exec("CREATE TABLE IF NOT EXISTS departs(server TEXT NOT NULL, id TEXT NOT NULL, name TEXT, parent TEXT,"
              " ord TEXT, PRIMARY KEY(server, id));"
              "CREATE TABLE IF NOT EXISTS users(server TEXT NOT NULL, jid TEXT NOT NULL, name TEXT, title TEXT,"
              " depart TEXT, mobile TEXT, email TEXT, ord TEXT, PRIMARY KEY(server, jid));"
              "CREATE INDEX IF NOT EXISTS users_jid ON users(jid);")) {
        wxLogWarning("the people store %s is unusable", path);
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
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

USER_SIMPLE_INFO DaxPeopleStore::GetUserSimpleInfo(const wxString& jid) const {
    USER_SIMPLE_INFO info;
    Stmt q(m_db, "SELECT name, depart, title, mobile, email FROM users WHERE jid = ? LIMIT 1;");
    if (!q) return info;
    q.Bind(1, jid.Lower());
    if (q.Step() == SQLITE_ROW) {
        info.name = q.Text(0);
        info.depart = q.Text(1);
        info.title = q.Text(2);
        info.mobile = q.Text(3);
        info.email = q.Text(4);
        // A record without a name still counts as a record.
        if (info.name.empty()) info.name = jid;
    }
    return info;
}

bool DaxPeopleStore::DeleteAll() { return Exec("DELETE FROM users; DELETE FROM departs;"); }

bool DaxPeopleStore::Save(const wxString& server, const std::vector<OrgDepartRecord>& departs,
                          const std::vector<OrgUserRecord>& users) {
    if (!Exec("BEGIN;")) return false;
    bool ok = true;
    {
        Stmt d(m_db, "INSERT OR REPLACE INTO departs(server, id, name, parent, ord) VALUES(?,?,?,?,?);");
        ok = ok && static_cast<bool>(d);
        for (size_t i = 0; ok && i < departs.size(); ++i) {
            const OrgDepartRecord& r = departs[i];
            d.Bind(1, server);
            d.Bind(2, r.id);
            d.Bind(3, r.name);
            d.Bind(4, r.parent);
            d.Bind(5, r.order);
            ok = d.Step() == SQLITE_DONE;
            d.Reset();
        }
        Stmt u(m_db, "INSERT OR REPLACE INTO users(server, jid, name, title, depart, mobile, email, ord)"
                     " VALUES(?,?,?,?,?,?,?,?);");
        ok = ok && static_cast<bool>(u);
        for (size_t i = 0; ok && i < users.size(); ++i) {
            const OrgUserRecord& r = users[i];
            u.Bind(1, server);
            u.Bind(2, r.jid.Lower());
            u.Bind(3, r.name);
            u.Bind(4, r.title);
            u.Bind(5, r.depart);
            u.Bind(6, r.mobile);
            u.Bind(7, r.email);
            u.Bind(8, r.order);
            ok = u.Step() == SQLITE_DONE;
            u.Reset();
        }
    }
    if (!ok) {
        Exec("ROLLBACK;");
        return false;
    }
    return Exec("COMMIT;");
}

std::vector<OrgDepartRecord> DaxPeopleStore::LoadDeparts(const wxString& server) const {
    std::vector<OrgDepartRecord> out;
    Stmt q(m_db, "SELECT id, name, parent, ord FROM departs WHERE server = ? ORDER BY rowid;");
    if (!q) return out;
    q.Bind(1, server);
    while (q.Step() == SQLITE_ROW) out.push_back(OrgDepartRecord{q.Text(0), q.Text(1), q.Text(2), q.Text(3)});
    return out;
}

std::vector<OrgUserRecord> DaxPeopleStore::LoadUsers(const wxString& server, int64_t* cursor, int limit) const {
    std::vector<OrgUserRecord> out;
    Stmt q(m_db, "SELECT rowid, jid, name, title, depart, mobile, email, ord FROM users"
                 " WHERE server = ? AND rowid > ? ORDER BY rowid LIMIT ?;");
    if (!q || !cursor) return out;
    q.Bind(1, server);
    q.Bind(2, *cursor);
    q.Bind(3, static_cast<int64_t>(limit));
    while (q.Step() == SQLITE_ROW) {
        *cursor = q.Int(0);
        out.push_back(OrgUserRecord{q.Text(1), q.Text(2), q.Text(3), q.Text(4), q.Text(5), q.Text(6), q.Text(7)});
    }
    return out;
}

int DaxPeopleStore::CountUsers(const wxString& server) const {
    Stmt q(m_db, "SELECT COUNT(*) FROM users WHERE server = ?;");
    if (!q) return 0;
    q.Bind(1, server);
    return q.Step() == SQLITE_ROW ? static_cast<int>(q.Int(0)) : 0;
}
