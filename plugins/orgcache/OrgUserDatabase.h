#pragma once
// The local user database that the organisation download writes.
// Include it before <sqlite3.h>: wxSQLite3 declares names that header defines as macros.
#include <functional>
#include <map>
#include <variant>
#include <vector>

#include <wx/string.h>
#include <wx/thread.h>
#include <wx/wxsqlite3.h>

/// `User.db` in the signed-in user's folder, the file the organisation
/// panels read (its schema and settings come from the people store, so
/// either side may open it first). Opened lazily on first use; statements
/// are prepared once per SQL text and reused until Close. Every value is a
/// bound parameter. Used by the download thread only.
class OrgUserDatabase {
public:
    /// A bound value: text, or an integer.
    using Param = std::variant<wxString, int>;

    static OrgUserDatabase* GetInstance();

    /// The folder that holds User.db; a new folder takes effect at the next opening.
    void SetFolder(const wxString& folder);
    /// Opens the file when it is not open; whether it is open.
    bool EnsureOpen();
    void Begin();
    void Commit();
    /// Closes the file when open; the next use opens it again.
    void Close();
    /// Whether the table exists (asked once per opening); false when closed.
    bool TableExists(const wxString& name);
    /// Runs a statement under the lock; false when the file cannot be opened
    /// or the statement fails (the connection stays usable).
    bool ExecuteUpdate(const wxString& sql, const std::vector<Param>& params);
    /// Runs a query under the lock and hands each row to `onRow` (which
    /// answers false to stop); false when the file cannot be opened or the query fails.
    bool ExecuteQuery(const wxString& sql, const std::vector<Param>& params,
                      const std::function<bool(wxSQLite3ResultSet&)>& onRow);
    /// Whether `daxuser_simple` holds the JID without its resource.
    bool UserExists(const wxString& jid);

    /// The path of the file of the folder set (empty without one).
    wxString GetPath() const;

private:
    /// The connection, with the raw handle that the shared schema set-up takes.
    class Connection : public wxSQLite3Database {
    public:
        struct sqlite3* Handle() { return static_cast<struct sqlite3*>(GetDatabaseHandle()); }
    };

    OrgUserDatabase() = default;
    bool Open();
    wxSQLite3Statement& Prepared(const wxString& sql);

    wxString m_folder;
    bool m_open = false;
    bool m_folderSet = false;
    Connection m_db;
    std::map<wxString, wxSQLite3Statement> m_statements;
    std::map<wxString, bool> m_tables;
    wxString m_lastOpenError;  // logged once until it changes

    static wxMutex s_mutex;
};
