/*
 * Keeps one SQLite connection to the user's file and runs the download's statements on it.
 * Operations that need the file go through EnsureOpen, so it opens on demand, and Close drops the
 * prepared statements and table answers that belong to that opening. ExecuteUpdate and
 * ExecuteQuery hold the shared lock and turn wxSQLite3 exceptions into false, while Begin and
 * Commit only log them. A folder set while the file is open has no effect until Close.
 */
#include "OrgUserDatabase.h"

#include <sqlite3.h>

#include <memory>

#include <wx/filename.h>
#include <wx/log.h>

#include "CoreLog.h"
#include "DaxPeopleStore.h"

wxMutex OrgUserDatabase::s_mutex;

namespace {

void BindAll(wxSQLite3Statement& statement, const std::vector<OrgUserDatabase::Param>& params) {
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers its parameters from 1, so params[0] fills the first "?".
        const int index = static_cast<int>(i) + 1;
        if (const int* n = std::get_if<int>(&params[i]))
            statement.Bind(index, *n);
        else
            statement.Bind(index, std::get<wxString>(params[i]));
    }
}

}  // namespace

OrgUserDatabase* OrgUserDatabase::GetInstance() {
    // Made once, before any download thread runs; lives until the process ends.
    static OrgUserDatabase* instance = new OrgUserDatabase();
    return instance;
}

void OrgUserDatabase::SetFolder(const wxString& folder) {
    m_folder = folder;
    m_folderSet = true;
}

wxString OrgUserDatabase::GetPath() const {
    if (!m_folderSet || m_folder.empty()) return wxString();
    return wxFileName(m_folder, "User.db").GetFullPath();
}

bool OrgUserDatabase::EnsureOpen() {
    // A failed opening is not remembered: the next use tries again.
    if (!m_open) m_open = Open();
    return m_open;
}

bool OrgUserDatabase::Open() {
    const wxString path = GetPath();
    if (path.empty()) return false;
    wxString error;
    {
        // Silences wx's own messages; the block ends before the failure is logged below.
        wxLogNull quiet;
        if (!DaxPeopleStore::PrepareFile(path)) error = "cannot create the folder or the file";
    }
    if (error.empty()) {
        try {
            m_db.Open(path);
            // Every later step judges success by an empty `error`, so a failure that comes without
            // a message gets one here.
            if (!DaxPeopleStore::PrepareConnection(m_db.Handle(), &error) && error.empty()) error = "unusable";
            // SQLite falls back to reading a file it may not write: every record would fail unseen.
            if (error.empty() && sqlite3_db_readonly(m_db.Handle(), "main") == 1) error = "the file is read-only";
        } catch (const wxSQLite3Exception& e) {
            error = e.GetMessage();
        }
    }
    if (error.empty()) {
        m_lastOpenError.clear();
        // The file may be another one than last time, so old answers about its tables no longer
        // count.
        m_tables.clear();
        return true;
    }
    // Each use retries the opening, so the same failure would otherwise be logged again and again.
    // A success clears the remembered text, and a later failure is logged anew.
    if (error != m_lastOpenError)
        chatkernel::LogError("organisation download: cannot use the user database " + path + ": " + error);
    m_lastOpenError = error;
    try {
        // The file can be open although its preparation failed; it is closed so that the next
        // attempt starts from a closed connection.
        if (m_db.IsOpen()) m_db.Close();
    } catch (const wxSQLite3Exception&) {
    }
    return false;
}

void OrgUserDatabase::Begin() {
    if (!EnsureOpen()) return;
    try {
        // An immediate transaction takes SQLite's write lock now, so a competing writer shows up
        // here and not at the first record. After a failure the statements still run, each
        // committed on its own.
        m_db.Begin(WXSQLITE_TRANSACTION_IMMEDIATE);
    } catch (const wxSQLite3Exception& e) {
        chatkernel::LogError("organisation download: cannot begin a transaction: " + e.GetMessage());
    }
}

void OrgUserDatabase::Commit() {
    if (!EnsureOpen()) return;
    try {
        // Autocommit is on when no transaction is open, because Begin failed or SQLite rolled back
        // by itself; a commit would then be an error.
        if (!m_db.GetAutoCommit()) m_db.Commit();
    } catch (const wxSQLite3Exception& e) {
        chatkernel::LogError("organisation download: cannot commit: " + e.GetMessage());
        try {
            // Ends the failed transaction, so that the next Begin does not meet one still open;
            // its writes are lost.
            m_db.Rollback();
        } catch (const wxSQLite3Exception&) {
        }
    }
}

void OrgUserDatabase::Close() {
    // Statements go before the connection, because sqlite3_close refuses while unfinalised ones
    // remain. References from Prepared end here too.
    m_statements.clear();
    m_tables.clear();
    if (!m_open) return;
    try {
        m_db.Close();
    } catch (const wxSQLite3Exception& e) {
        chatkernel::LogError("organisation download: closing the user database: " + e.GetMessage());
    }
    m_open = false;
}

bool OrgUserDatabase::TableExists(const wxString& name) {
    if (!EnsureOpen()) return false;
    auto it = m_tables.find(name);
    if (it != m_tables.end()) return it->second;
    bool exists = false;
    try {
        exists = m_db.TableExists(name);
    } catch (const wxSQLite3Exception&) {
        return false;  // asked again next time
    }
    // A "no" is kept as well: a table created later is not noticed until the file is opened again.
    m_tables[name] = exists;
    return exists;
}

wxSQLite3Statement& OrgUserDatabase::Prepared(const wxString& sql) {
    // Expects an open file and the lock held by the caller. The reference stays valid while other
    // statements are added, since std::map does not move its entries.
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) it = m_statements.emplace(sql, m_db.PrepareStatement(sql)).first;
    return it->second;
}

bool OrgUserDatabase::ExecuteUpdate(const wxString& sql, const std::vector<Param>& params) {
    wxMutexLocker lock(s_mutex);
    if (!lock.IsOk() || !EnsureOpen()) return false;
    // Stays null when preparing throws, which tells the handler that there is nothing to reset.
    wxSQLite3Statement* statement = nullptr;
    try {
        statement = &Prepared(sql);
        BindAll(*statement, params);
        statement->ExecuteUpdate();
        // SQLite refuses new bindings on a statement that has run and was not reset, so the next
        // call depends on this.
        statement->Reset();
        return true;
    } catch (const wxSQLite3Exception& e) {
        wxLogDebug("user database: %s", e.GetMessage());
        try {
            if (statement) statement->Reset();
        } catch (const wxSQLite3Exception&) {
            // A statement that cannot even be reset is dropped; the next call with this SQL
            // prepares a fresh one.
            m_statements.erase(sql);
        }
        return false;
    }
}

bool OrgUserDatabase::ExecuteQuery(const wxString& sql, const std::vector<Param>& params,
                                   const std::function<bool(wxSQLite3ResultSet&)>& onRow) {
    // The lock is held while `onRow` runs and is not recursive, so `onRow` must not run another
    // statement through this class.
    wxMutexLocker lock(s_mutex);
    if (!lock.IsOk() || !EnsureOpen()) return false;
    wxSQLite3Statement* statement = nullptr;
    try {
        statement = &Prepared(sql);
        BindAll(*statement, params);
        {
            // The result set steps the same SQLite statement, so the block ends its life before
            // the Reset, which also discards rows left unread.
            wxSQLite3ResultSet rows = statement->ExecuteQuery();
            while (!rows.Eof() && onRow(rows)) rows.NextRow();
        }
        statement->Reset();
        return true;
    } catch (const wxSQLite3Exception& e) {
        wxLogDebug("user database: %s", e.GetMessage());
        try {
            if (statement) statement->Reset();
        } catch (const wxSQLite3Exception&) {
            m_statements.erase(sql);
        }
        return false;
    }
}

bool OrgUserDatabase::UserExists(const wxString& jid) {
    if (!TableExists("daxuser_simple")) return false;
    bool found = false;
    // "user@host/pc" is looked up as "user@host". False also covers a missing table and a failed
    // query, so it does not prove that the user is absent.
    const bool ran = ExecuteQuery("SELECT 1 FROM daxuser_simple WHERE userjid = ?;", {jid.BeforeFirst('/')},
                                  [&](wxSQLite3ResultSet&) {
                                      found = true;
                                      return false;
                                  });
    return ran && found;
}
