#pragma once
// A prepared SQLite statement with bound parameters, finalised on scope exit.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>

#include <wx/log.h>
#include <wx/string.h>

namespace talvix {

/// Statements a store runs often (per message, per lookup), prepared once
/// for its connection. Clear it before the connection closes.
class SqliteStmtCache {
public:
    SqliteStmtCache() = default;
    ~SqliteStmtCache() { Clear(); }
    SqliteStmtCache(const SqliteStmtCache&) = delete;
    SqliteStmtCache& operator=(const SqliteStmtCache&) = delete;

    /// The statement for `sql` on `db`, prepared on first use; null when it does not prepare.
    sqlite3_stmt* Get(sqlite3* db, const char* sql) {
        if (!db) return nullptr;
        if (db != m_db) {
            Clear();
            m_db = db;
        }
        sqlite3_stmt*& stmt = m_statements[sql];
        if (!stmt && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            wxLogDebug("sqlite: %s", sqlite3_errmsg(db));
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
        return stmt;
    }
    void Clear() {
        for (auto& entry : m_statements) sqlite3_finalize(entry.second);
        m_statements.clear();
        m_db = nullptr;
    }

private:
    sqlite3* m_db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_statements;
};

/// A prepared statement, finalised on scope exit; one borrowed from a cache
/// is reset for its next use instead.
class SqliteStmt {
public:
    SqliteStmt(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            wxLogDebug("sqlite: %s", sqlite3_errmsg(db));
            m_stmt = nullptr;
        }
    }
    SqliteStmt(SqliteStmtCache& cache, sqlite3* db, const char* sql) : m_stmt(cache.Get(db, sql)), m_borrowed(true) {}
    ~SqliteStmt() {
        if (!m_borrowed) {
            sqlite3_finalize(m_stmt);
        } else if (m_stmt) {
            Reset();
        }
    }
    SqliteStmt(const SqliteStmt&) = delete;
    SqliteStmt& operator=(const SqliteStmt&) = delete;
    explicit operator bool() const { return m_stmt != nullptr; }
    void Bind(int i, const wxString& text) {
        // Most values are short plain ASCII: narrowed as they stand, without
        // the UTF-8 encoder's two passes (a tree saves thousands of rows).
        const size_t length = text.length();
        if (length <= kShortText) {
            char narrow[kShortText];
            const auto wide = text.wc_str();
            size_t n = 0;
            while (n < length && static_cast<unsigned long>(wide[n]) < 0x80) {
                narrow[n] = static_cast<char>(wide[n]);
                ++n;
            }
            if (n == length) {
                sqlite3_bind_text(m_stmt, i, narrow, static_cast<int>(n), SQLITE_TRANSIENT);
                return;
            }
        }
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
    static constexpr size_t kShortText = 256;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_borrowed = false;
};

/// `text` for a LIKE pattern with ESCAPE '\': the wildcards `%` and `_`
/// (and the escape itself) match only themselves.
inline wxString EscapeLike(wxString text) {
    text.Replace("\\", "\\\\");
    text.Replace("%", "\\%");
    text.Replace("_", "\\_");
    return text;
}

}  // namespace talvix
