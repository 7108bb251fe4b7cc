#pragma once
// The local people store: users and departments of each organisation server.
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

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
};

/// Users and departments per server in `<folder>/User.db` (SQLite). Every
/// value goes through bound parameters. GUI thread only.
class DaxPeopleStore {
public:
    /// The store of the user folder `folder` (no trailing separator); opened
    /// again when the folder changes. Null when the folder is empty.
    static DaxPeopleStore* ForFolder(const wxString& folder);
    /// Closes the open store (shut-down and tests).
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

    /// Stores departments and users of `server` in one transaction (replacing same ids).
    bool Save(const wxString& server, const std::vector<OrgDepartRecord>& departs,
              const std::vector<OrgUserRecord>& users);
    /// Departments of `server` in storage order.
    std::vector<OrgDepartRecord> LoadDeparts(const wxString& server) const;
    /// Up to `limit` users of `server` after the storage position `*cursor`
    /// (0 at the start), advancing it: a large tree loads in slices.
    std::vector<OrgUserRecord> LoadUsers(const wxString& server, int64_t* cursor, int limit) const;
    int CountUsers(const wxString& server) const;

private:
    DaxPeopleStore() = default;
    bool Open(const wxString& path);
    bool Exec(const char* sql) const;

    struct sqlite3* m_db = nullptr;
    wxString m_path;
};
