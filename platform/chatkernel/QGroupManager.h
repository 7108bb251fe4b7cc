#pragma once
// The user's own contact groups, kept over the roster.
#include <map>
#include <unordered_map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

/// One member of a group: the group, the member's bare JID and its kind
/// (0 a user).
struct DaxGroupUser {
    wxString groupId;
    wxString jid;
    int memberType = 0;
};

/// A group and its members, indexed by bare JID (case ignored): a roster of
/// many thousands is filled and changed without a scan per member.
class QGroup {
public:
    QGroup() = default;
    QGroup(const wxString& id, const wxString& name) : m_id(id), m_name(name) {}
    const wxString& GetId() const { return m_id; }
    const wxString& GetName() const { return m_name; }
    /// The member of bare JID `jid` (case-insensitive), or null.
    const DaxGroupUser* GetUser(const wxString& jid) const;
    /// Adds `user` unless the bare JID is a member already.
    void AddUser(const DaxGroupUser& user);
    void RemoveUser(const wxString& jid);
    size_t GetUserCount() const { return m_users.size(); }

private:
    static wxString KeyOf(const wxString& jid);

    wxString m_id;
    wxString m_name;
    std::unordered_map<wxString, DaxGroupUser> m_users;  // by bare JID, lower case
};

/// The id of the user's own contact group (the roster's contacts).
wxString GetMyContactGroupId();

/// The group manager of the IM core. The own contact group is the roster:
/// its owner (RosterContacts) hands it over whenever the roster arrives, and
/// users added to it become roster items of the group "My Contacts".
class QGroupManager {
public:
    /// The manager; `create` 0 answers null when none exists yet.
    static QGroupManager* GetInstance(int create = 1);
    static void Release();

    /// Asks for the user's groups on `server` (empty: the signed-in server).
    void GetUserGroups(const wxString& server, const wxString& reserved);
    int GetRequestCount() const { return m_requests; }

    /// The group `id`, or null while it is unknown (before the roster came).
    QGroup* GetGroup(const wxString& id);
    /// Replaces the members of group `id` (the roster arrived or was cleared).
    void SetGroupUsers(const wxString& id, const wxArrayString& jids);
    /// Adds or removes one member of group `id` (a roster push); nothing while the group is unknown.
    void SetGroupUser(const wxString& id, const wxString& jid, bool member);
    void ForgetGroup(const wxString& id) { m_groups.erase(id); }
    /// Adds `users` to group `groupId`: each user not yet a member becomes a
    /// roster item of the contact group. The roster holds single users only,
    /// so chosen departments and groups are logged, not expanded. False when
    /// the group is unknown or nothing could be sent.
    bool AddGroupUsers(const wxString& groupId, const std::vector<DaxGroupUser>& users, const wxArrayString& departs,
                       const wxArrayString& groups);

private:
    QGroupManager() = default;
    int m_requests = 0;
    std::map<wxString, QGroup> m_groups;
};
