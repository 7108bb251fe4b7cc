#pragma once
// The local people store: users and departments of each organisation server.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "PeopleSearch.h"

namespace talvix {
class SqliteStmtCache;
}
class PeopleWriter;

/// One department as the server describes it.
struct OrgDepartRecord {
    wxString id;
    wxString name;
    wxString parent;  ///< empty for a top-level department
    wxString order;
};

/// One user of the organisation.
struct OrgUserRecord {
    wxString jid;  ///< bare JID
    wxString name;
    wxString title;
    wxString depart;
    wxString mobile;
    wxString email;
    wxString order;
};

/// What the user store answers for one JID; the first text is empty when
/// the store has no record.
struct USER_SIMPLE_INFO {
    wxString name;
    wxString depart;
    wxString title;
    wxString mobile;
    wxString email;
    wxString voipPhone;  ///< from the downloaded organisation
    wxString userType;   ///< from the downloaded organisation ("66", "67", ...)
    int sex = 0;         ///< from the downloaded organisation; 1 girl
};

/// Users and departments per server in `<folder>/User.db` (SQLite). Every
/// value goes through bound parameters. GUI thread only.
///
/// Save hands its records to a writer thread with a connection of its own
/// and returns; every other operation first waits for the writes it could
/// see (a lookup of one user: that user's), so no caller reads an older
/// state than it wrote. Readers of the file through another connection
/// call Flush first.
///
/// The same file holds the downloaded organisation (`daxuser_simple`,
/// `daxuser_rich`), written by the organisation cache on its own thread
/// through its own connection. The schema and the connection settings of
/// the file live here only: whichever side opens first creates it.
class DaxPeopleStore {
public:
    /// Creates the folder (0700) and an empty file (0600) of `path` when
    /// missing; false when either cannot be made.
    static bool PrepareFile(const wxString& path);
    /// Sets a connection to the file up: busy timeout, WAL, synchronous
    /// NORMAL, and every table of the file. False (with the reason in
    /// `error`) when the file is not a usable database.
    static bool PrepareConnection(struct sqlite3* db, wxString* error = nullptr);

    /// The store of the user folder `folder` (no trailing separator); opened
    /// again when the folder changes. Null when the folder is empty.
    static DaxPeopleStore* ForFolder(const wxString& folder);
    /// Closes the open store (shut-down and tests), after its queued writes.
    static void Close();

    ~DaxPeopleStore();
    DaxPeopleStore(const DaxPeopleStore&) = delete;
    DaxPeopleStore& operator=(const DaxPeopleStore&) = delete;

    bool IsOk() const { return m_db != nullptr; }
    const wxString& GetPath() const { return m_path; }

    /// The stored record of a user of any server.
    USER_SIMPLE_INFO GetUserSimpleInfo(const wxString& jid) const;
    /// Forgets every user and department of every server.
    bool DeleteAll();

    /// Queues departments and users of `server` for storing, all or none
    /// (replacing same ids); false when the store is not open. A write that
    /// fails is logged and leaves the store as it was.
    bool Save(const wxString& server, const std::vector<OrgDepartRecord>& departs,
              const std::vector<OrgUserRecord>& users);
    /// Returns when every queued write is done; false when one of those done
    /// since the last Flush failed.
    bool Flush();
    /// Departments of `server` in storage order.
    std::vector<OrgDepartRecord> LoadDeparts(const wxString& server) const;
    /// Up to `limit` users of `server` after the storage position `*cursor`
    /// (0 at the start), advancing it: a large tree loads in slices. With
    /// `withDownloaded` (the signed-in server's tree) the users of the
    /// downloaded organisation that `server` lacks follow.
    std::vector<OrgUserRecord> LoadUsers(const wxString& server, int64_t* cursor, int limit,
                                         bool withDownloaded = false) const;
    int CountUsers(const wxString& server) const;
    /// Users of `server` whose account (the user part of the JID) or name
    /// contains `text` as typed (`%` and `_` are plain characters), ordered by
    /// name, `count` of them after skipping `start`. With `withDownloaded`
    /// the downloaded organisation's users that `server` lacks are searched too.
    std::vector<OrgUserRecord> SearchUsers(const wxString& server, const wxString& text, int start, int count,
                                           bool withDownloaded) const;
    /// As SearchUsers, over the stored organisations of every server but
    /// `server` (the branch servers), the first `count` by name.
    std::vector<OrgUserRecord> SearchUsersElsewhere(const wxString& server, const wxString& text, int count) const;
    /// Runs SearchUsers (own organisation `query.server`, with the downloaded
    /// one, `query.ownCount` users) then SearchUsersElsewhere (`query.otherCount`)
    /// on a thread of the store's, after the saves queued so far; the
    /// results reach `found` on that thread. A newer search, CancelSearch or
    /// the store's end stops the search (see PeopleSearch). Returns its ticket.
    uint64_t SearchInBackground(const PeopleSearch::Query& query, PeopleSearch::Found found);
    void CancelSearch();
    /// Users of the downloaded organisation with a VoIP number, by name: at
    /// most `count`, each with `mobile` holding the VoIP number.
    std::vector<OrgUserRecord> LoadVoipUsers(int count) const;

private:
    DaxPeopleStore() = default;
    bool Open(const wxString& path);
    bool Exec(const char* sql) const;
    /// Waits until everything saved so far is written.
    void AwaitWrites() const;
    /// Waits until the saves of user `jid` (stored form) are written.
    void AwaitWritesOf(const wxString& jid) const;

    struct sqlite3* m_db = nullptr;
    wxString m_path;
    std::unique_ptr<talvix::SqliteStmtCache> m_statements;  // lookups made per message
    std::unique_ptr<PeopleWriter> m_writer;
    std::unique_ptr<PeopleSearch> m_search;  // made by the first search; ends before the writer
    // The last save of each queued user by JID hash, so a lookup of one user
    // waits only for that user's writes; forgotten once written.
    mutable std::unordered_map<uint64_t, uint64_t> m_pendingUsers;
    mutable size_t m_sweepAt = 0;
};
