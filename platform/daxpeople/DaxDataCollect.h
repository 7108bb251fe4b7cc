#pragma once
// A batch of user records parsed from a server reply, on its way to the store.
#include <memory>
#include <vector>

#include <wx/arrstr.h>

#include "DaxDataBase.h"
#include "DaxPeopleStore.h"
#include "Packet.h"

/// User records that arrived together: organisation records (Add) and
/// records of the user store (Append, kept as copies of their own).
class DaxDataCollect {
public:
    DaxDataCollect() = default;
    DaxDataCollect(const DaxDataCollect& other);
    DaxDataCollect& operator=(const DaxDataCollect& other);
    DaxDataCollect(DaxDataCollect&&) = default;
    DaxDataCollect& operator=(DaxDataCollect&&) = default;

    /// Keeps a copy of `record`; the caller may destroy its own right after.
    void Append(const DaxDataBase& record) { m_records.push_back(record.Clone()); }
    size_t GetRecordCount() const { return m_records.size(); }
    const DaxDataBase& GetRecord(size_t index) const { return *m_records.at(index); }

    void Add(const OrgUserRecord& user) { m_users.push_back(user); }
    size_t GetCount() const { return m_users.size(); }
    const OrgUserRecord& Item(size_t index) const { return m_users.at(index); }
    const std::vector<OrgUserRecord>& GetUsers() const { return m_users; }

private:
    std::vector<OrgUserRecord> m_users;
    std::vector<std::unique_ptr<DaxDataBase>> m_records;
};

/// The organisation user element(s) of a reply, as a stanza object.
class DepartUser : public Packet {
public:
    /// Reads the `user` children of `query` (a copy of the reply's document is kept).
    explicit DepartUser(const wxXml2Document& doc, const wxXml2Node& query);
    /// The bare JIDs of the users, in order.
    wxArrayString GetJids() const { return m_jids; }

private:
    wxArrayString m_jids;
};

/// Reads one `user` element (docs/org-protocol.md); an empty JID when it has none.
OrgUserRecord ReadOrgUser(const wxXml2Node& user);

/// Stores the collection's users as users of the signed-in user's server;
/// `replace` replaces records of the same JID. False when no store is open.
bool AppendUsers(const DaxDataCollect& collection, bool replace);
