// Received-file records (table file_come of the message store).
#include <sqlite3.h>

#include <wx/app.h>

#include "DaxFileComeSearchCondition.h"
#include "DaxRecordManager.h"
#include "SqliteStmt.h"

using Stmt = talvix::SqliteStmt;

namespace {
// The order is a contract: ReadRow picks columns by position and SaveRecordA binds in the same
// sequence. Columns count from 0 and parameters from 1, so sender is column 2 there and parameter
// 3 here.
const char* const kFileColumns = "owner, stream, sender, name, url, size, path, part_path, downloaded, time";

FileComeRecord ReadRow(Stmt& s) {
    FileComeRecord r;
    r.owner = s.Text(0);
    r.stream = s.Text(1);
    r.sender = s.Text(2);
    r.name = s.Text(3);
    r.url = s.Text(4);
    r.size = s.Int(5);
    r.path = s.Text(6);
    r.partPath = s.Text(7);
    r.downloaded = s.Int(8) != 0;
    r.time = s.Int(9);
    return r;
}
}  // namespace

// Upserts on the pair owner and stream: a second save of the same pair overwrites the other eight
// columns in place. SQLite accepts this ON CONFLICT clause only if a unique index or primary key
// covers exactly those two columns. `key` is ignored.
bool DaxRecordManager::SaveRecordA(int /*key*/, const FileComeRecord& record) {
    if (!m_db || record.owner.empty() || record.stream.empty()) return false;
    // An update keeps the record's place in the list.
    Stmt s(m_db, (wxString("INSERT INTO file_come(") + kFileColumns +
                  ") VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(owner, stream) DO UPDATE SET"
                  " sender = excluded.sender, name = excluded.name, url = excluded.url, size = excluded.size,"
                  " path = excluded.path, part_path = excluded.part_path, downloaded = excluded.downloaded,"
                  " time = excluded.time")
                     .utf8_str());
    if (!s) return false;
    s.Bind(1, record.owner);
    s.Bind(2, record.stream);
    s.Bind(3, record.sender);
    s.Bind(4, record.name);
    s.Bind(5, record.url);
    s.Bind(6, record.size);
    s.Bind(7, record.path);
    s.Bind(8, record.partPath);
    s.Bind(9, static_cast<int64_t>(record.downloaded ? 1 : 0));
    s.Bind(10, record.time);
    return s.Step() == SQLITE_DONE;
}

// An empty result can mean no match, no database, a failed prepare or a kind that isn't a search,
// such as DELETE_STREAM.
std::vector<FileComeRecord> DaxRecordManager::SearchFileCome(const DaxFileComeSearchCondition& condition) const {
    std::vector<FileComeRecord> records;
    if (!m_db) return records;
    const wxString columns = kFileColumns;
    if (condition.GetKind() == DaxFileComeSearchCondition::ALL) {
        // The newest `limit`, shown oldest first.
        Stmt s(m_db, ("SELECT " + columns + " FROM (SELECT rowid AS n, " + columns +
                      " FROM file_come WHERE owner = ? ORDER BY rowid DESC LIMIT ?) ORDER BY n")
                         .utf8_str());
        if (!s) return records;
        s.Bind(1, condition.GetOwner());
        // With rowids 1 to 5 and a limit of 2, the inner query takes 5 and 4, and the outer one
        // returns 4, then 5. SQLite treats a negative limit as none.
        s.Bind(2, static_cast<int64_t>(condition.GetLimit()));
        while (s.Step() == SQLITE_ROW) records.push_back(ReadRow(s));
    } else if (condition.GetKind() == DaxFileComeSearchCondition::BY_STREAM) {
        Stmt s(m_db, ("SELECT " + columns + " FROM file_come WHERE owner = ? AND stream = ?").utf8_str());
        if (!s) return records;
        s.Bind(1, condition.GetOwner());
        s.Bind(2, condition.GetStream());
        while (s.Step() == SQLITE_ROW) records.push_back(ReadRow(s));
    }
    return records;
}

// The query itself runs here, on the calling thread; only `done` is deferred to the event loop, so
// it never runs inside this call. Without an application object it is dropped.
void DaxRecordManager::SearchFileComeAsync(wxEvtHandler* owner, const DaxFileComeSearchCondition& condition,
                                           FileRecordsCallback done) {
    std::vector<FileComeRecord> records = SearchFileCome(condition);
    if (!wxTheApp) return;
    // `owner` serves only as a key for IsRegistered and is not dereferenced here. The store is
    // looked up again because it may be gone too.
    wxTheApp->CallAfter([owner, done = std::move(done), records = std::move(records)]() mutable {
        // The window that asked may have gone meanwhile.
        DaxRecordManager* store = Find();
        if (store && store->IsRegistered(owner)) done(std::move(records));
    });
}

int DaxRecordManager::Execute(const DaxFileComeSearchCondition& condition) {
    if (!m_db || condition.GetKind() != DaxFileComeSearchCondition::DELETE_STREAM) return 0;
    Stmt s(m_db, "DELETE FROM file_come WHERE owner = ? AND stream = ?");
    if (!s) return 0;
    s.Bind(1, condition.GetOwner());
    s.Bind(2, condition.GetStream());
    // The count is read only after success: a failed delete would leave the number from an earlier
    // statement.
    return s.Step() == SQLITE_DONE ? sqlite3_changes(m_db) : 0;
}
