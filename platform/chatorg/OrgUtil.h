#pragma once
// The IM core's organisation service: servers, departments, users and online counts.
#include <map>
#include <set>
#include <vector>

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

#include "DaxPeopleStore.h"

class JabberEvent;

/// One server of the deployment: display name, key (its XMPP domain) and address.
struct SERVER_INFOMATION {
    wxString name;
    wxString key;
    wxString address;
};

/// Departments and users of one server as one reply brought them.
struct OrgChunk {
    wxString server;  ///< the server key asked for; empty for the signed-in server
    wxString depart;  ///< the department asked for; "0" for every department
    bool failed = false;  ///< the department ended short of its last page (an error, a paging fault, the bound)
    bool more = false;    ///< a page of the department's users: further pages follow
    /// Ended at the bound of users or pages per department: asking again would bring the same.
    bool cut = false;
    std::vector<OrgDepartRecord> departs;
    std::vector<OrgUserRecord> users;
};

/// Sends the organisation requests of docs/org-protocol.md and turns the
/// replies into events (jabEVT_JABBER_SVRSCOME, _SVRSMODIFY, _ORG_COME,
/// _USER_COME, _TOTAL_ONLINE_USER_COME). Replies are stored in the people
/// store of the user folder before the event goes out. GUI thread only.
class OrgUtil : public wxEvtHandler {
public:
    static OrgUtil* GetInstance();
    ~OrgUtil() override;

    /// The server list; with mode "servercheck", asks about the branch
    /// `key` shown as `displayName` and switches it to its backup when the
    /// server reports it down.
    void GetServers(const wxString& mode, const wxString& displayName, const wxString& key);
    /// A user's record (the own one when `own`).
    void GetUserInfo(const wxString& bareJid, bool own);
    /// The records of several users in one request; nothing for an empty list.
    void GetUserInfo(const wxArrayString& jids);
    /// Departments: `depart` "0" asks for every department without users,
    /// another id for that department with its users, in pages (the first of
    /// kDepartUsersOnFirstPage users, the others of kDepartUsersPerPage) that
    /// follow one another (a server that does not page answers all at once). `server` empty: the signed-in server.
    /// `updateTime` is the time of the stored copy ("0": none).
    void GetDepart(const wxString& depart, const wxString& updateTime, const wxString& server,
                   const wxString& reserved);
    /// Asks for the number of users online on `server`.
    void GetTotalOnlineUserNum(const wxString& server);
    /// Asks the server which receivers of `receivers` (a receiver list:
    /// "name[type]" entries separated by ",") exist, for the pending action
    /// `actionId` of `action` (urn:talvix:checkusers). The answer comes as
    /// jabEVT_JABBER_CHECK_USERS: int 0 and the texts (action, action id,
    /// confirmed list); int 1 and the text `actionId` when the server does not
    /// check (feature-not-implemented); nothing for other errors.
    void CheckUsers(const wxString& actionId, const wxString& receivers, const wxString& action);

    /// The time of the stored tree of `server` from "orgupdatetime.ini" ("0" when none).
    wxString GetOrgUpdatetime(const wxString& server) const;
    void SetOrgUpdatetime(const wxString& server, const wxString& time);
    /// The time (milliseconds since 1970, as text) of the last complete
    /// organisation download of `server` ("0" when none or reset).
    wxString GetOrgDownloadTime(const wxString& server) const;
    void SetOrgDownloadTime(const wxString& server, const wxString& time);
    /// Departments of `server` whose users did not all come, kept in
    /// "orgupdatetime.ini" so that the next sign-in asks for them again
    /// although some of their users are stored.
    std::set<wxString> GetIncompleteDeparts(const wxString& server) const;
    void SetIncompleteDeparts(const wxString& server, const std::set<wxString>& departs);

    void SetOrgSelServer(const wxString& server) { m_orgSelServer = server; }
    wxString GetOrgSelServer() const { return m_orgSelServer; }
    void SetGroupSelServer(const wxString& server) { m_groupSelServer = server; }
    wxString GetGroupSelServer() const { return m_groupSelServer; }
    void SetGroupServerIsload(const wxString& server, bool loaded);
    /// Whether the groups of the selected group server are loaded.
    bool GetGroupServerIsload() const;

    /// Whether organisation requests still wait for their answers.
    bool HasPendingRequests() const { return !m_pending.empty(); }

    /// The key now serving the branch shown as `displayName` (its backup after a switch).
    bool GetBranchBackupServer(const wxString& displayName, wxString& server) const;
    int GetBranchServerCount() const { return static_cast<int>(m_keyToName.size()); }
    std::vector<SERVER_INFOMATION> GetServerInfos() const { return m_servers; }
    /// Branch server key -> display name.
    std::map<wxString, wxString> GetServerNameMap() const { return m_keyToName; }
    /// Presence and counts of `oldServer` now come from `newServer`.
    void SubstituteServerName(const wxString& oldServer, const wxString& newServer);
    wxString GetSubstitute(const wxString& server) const;

    /// Sends `<iq type='get' to=domain><element xmlns=ns attrs>inner</element></iq>` (`inner`:
    /// ready XML, self-closed element when empty); answers the id, empty when not signed in.
    static wxString SendIqGet(const wxString& ns, const std::vector<std::pair<wxString, wxString>>& attrs = {},
                              const wxString& element = "query", const wxString& to = wxEmptyString,
                              const wxString& inner = wxEmptyString);
    /// The people store of the signed-in user (null before a JID is known).
    static DaxPeopleStore* PeopleStore();
    /// Store key of a server: the signed-in server for an empty key.
    static wxString StoreKey(const wxString& server);

    /// The cluster server the session is told to move to (empty texts: none).
    void SetClusterServer(const wxString& ip, const wxString& port);
    void GetLoadClusterServer(wxString& ip, wxString& port) const;

    /// Forgets servers and requests (sign-out, tests).
    void Reset();

    /// Users asked for per department request: a page the GUI thread takes in
    /// one go, as it takes a slice of the stored tree.
    static constexpr int kDepartUsersPerPage = 2000;
    /// The first page is smaller (a usual department whole): its rows, the
    /// own one among them, show while the server prepares the larger pages.
    static constexpr int kDepartUsersOnFirstPage = 200;
    /// Bounds of one department, whatever the server pages: users taken and
    /// pages asked for. Twice the largest organisation we sign in to in one
    /// department; every page but the last is full, so the pages follow.
    static constexpr long kMaxDepartUsers = 200000;
    static constexpr int kMaxDepartPages = kMaxDepartUsers / kDepartUsersPerPage + 1;
    /// Bounds of a server's whole organisation, across its departments, from
    /// the request for all its departments on (a sign-in, the user's
    /// refresh): users taken, and characters of their records' text. What
    /// came is kept; departments beyond the bound end as cut and show incomplete.
    static constexpr long kMaxOrgUsers = 2 * kMaxDepartUsers;
    static constexpr long long kMaxOrgChars = 48LL * 1000 * 1000;

private:
    OrgUtil();
    enum class Kind { Servers, ServerCheck, UserInfo, Departs, Online, CheckUsers };
    struct Pending {
        Kind kind;
        wxString server;
        wxString depart;
        wxString display{};  ///< CheckUsers: the action name
        wxString since{};    ///< Departs: the stored copy's time, asked with every page
        long first = 0;    ///< Departs: the position of the page's first user
        int page = 0;      ///< Departs: pages of the department asked for before this one
        long users = 0;    ///< Departs: users the earlier pages brought
    };
    /// Users asked for on a page from position `first`.
    static int DepartPageSize(long first) { return first > 0 ? kDepartUsersPerPage : kDepartUsersOnFirstPage; }
    /// Asks for the page of `depart`'s users from position `first` after `before` (its page and
    /// users so far); false when not sent.
    bool RequestDepartPage(const Pending& before, long first);
    void Track(const wxString& id, Pending pending);
    /// A time kept per server in "orgupdatetime.ini" under `group`.
    wxString ReadServerTime(const wxString& group, const wxString& server, const wxString& missing = "0") const;
    void WriteServerTime(const wxString& group, const wxString& server, const wxString& time);
    void OnIq(JabberEvent& event);
    void OnLost(JabberEvent& event);
    void OnServers(const Pending& p, const class wxXml2Node& query);
    /// Users of a user-information reply go to the top window for storing and announcing.
    void OnUserInfo(const class Packet_Iq& iq, const wxXml2Node& query);
    void OnDeparts(const Pending& p, const class wxXml2Node* query);
    void OnCheckUsers(const Pending& p, const wxXml2Node* check, const wxString& errorCondition);
    /// Ends a department's fetch at once, as cut at the organisation's bound.
    void EndAtOrgBound(const wxString& server, const wxString& depart);

    /// What a server's organisation brought since its departments were last asked for.
    struct OrgTaken {
        long users = 0;
        long long chars = 0;
        long mostUsers = kMaxOrgUsers;  ///< the bound of users (GetMaxOrgUsers when asked for)
        bool full = false;  ///< a bound was reached: nothing more is taken
    };
    std::map<wxString, OrgTaken> m_taken;  // by server key (empty: the signed-in server)

    std::map<wxString, Pending> m_pending;
    std::vector<SERVER_INFOMATION> m_servers;
    std::map<wxString, wxString> m_keyToName;
    std::map<wxString, wxString> m_backupOf;  // branch key -> backup key
    std::map<wxString, wxString> m_substitutes;
    std::map<wxString, bool> m_groupLoaded;
    wxString m_orgSelServer;
    wxString m_groupSelServer;
    wxString m_clusterIp;
    wxString m_clusterPort;
};
