#pragma once
// The user's own contact groups, kept over the roster.
#include <map>
#include <functional>
#include <unordered_set>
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

/// A group and its members by bare JID (case ignored). The own contact
/// group asks the roster's records whether a JID is a member, instead of
/// holding a copy of every contact; other groups keep their members.
class QGroup {
public:
    /// Whether a bare JID (lower case) is a member, as the group's owner keeps them.
    using Members = std::function<bool(const wxString& jid)>;
    QGroup() = default;
    QGroup(const wxString& id, const wxString& name, Members members = {})
        : m_id(id), m_name(name), m_members(std::move(members)) {}
    const wxString& GetId() const { return m_id; }
    const wxString& GetName() const { return m_name; }
    /// Whether bare JID `jid` (case-insensitive) is a member.
    bool HasUser(const wxString& jid) const;
    /// Adds a member (one asked of the server, before its owner lists it).
    void AddUser(const wxString& jid) { m_users.insert(KeyOf(jid)); }
    /// The member's owner changed it: what was added here gives way to what the owner says.
    void OwnerChanged(const wxString& jid, bool member);

private:
    static wxString KeyOf(const wxString& jid);

    wxString m_id;
    wxString m_name;
    Members m_members;
    std::unordered_set<wxString> m_users;  // bare JIDs, lower case, added here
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
    /// Replaces group `id`, whose members `members` tells (the roster arrived).
    void SetGroupMembers(const wxString& id, QGroup::Members members);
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
