#pragma once
// A prepared SQLite statement with bound parameters, finalised on scope exit.
#include <sqlite3.h>

#include <cstdint>

#include <wx/log.h>
#include <wx/string.h>

namespace talvix {

/// A prepared statement, finalised on scope exit.
class SqliteStmt {
public:
    SqliteStmt(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            wxLogDebug("sqlite: %s", sqlite3_errmsg(db));
            m_stmt = nullptr;
        }
    }
    ~SqliteStmt() { sqlite3_finalize(m_stmt); }
    SqliteStmt(const SqliteStmt&) = delete;
    SqliteStmt& operator=(const SqliteStmt&) = delete;
    explicit operator bool() const { return m_stmt != nullptr; }
    void Bind(int i, const wxString& text) {
        const wxScopedCharBuffer utf8 = text.utf8_str();
        sqlite3_bind_text(m_stmt, i, utf8.data(), static_cast<int>(utf8.length()), SQLITE_TRANSIENT);
    }
    void Bind(int i, int64_t value) { sqlite3_bind_int64(m_stmt, i, value); }
    int Step() { return sqlite3_step(m_stmt); }
    void Reset() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    wxString Text(int col) const {
        const unsigned char* t = sqlite3_column_text(m_stmt, col);
        return t ? wxString::FromUTF8(reinterpret_cast<const char*>(t)) : wxString();
    }
    int64_t Int(int col) const { return sqlite3_column_int64(m_stmt, col); }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace talvix
