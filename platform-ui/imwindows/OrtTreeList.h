#pragma once
// The organisation tree: departments and their users of one server.
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/timer.h>

#include "DaxPeopleStore.h"
#include "DepartRetries.h"
#include "ImTypes.h"
#include "PresenceBook.h"
#include "wxTreeListCtrl.h"

class JabberEvent;
struct OrgChunk;
class JabberSimpleEvent;

/// wx 2's extended-selection tree style, gone from wx 3; the tree-list keeps the bit.
constexpr long kTreeStyleExtended = 0x0040;
/// Style of every people tree of the contacts tabs.
constexpr long kPeopleTreeStyle = wxVSCROLL | wxHSCROLL | wxNO_BORDER | wxTR_FULL_ROW_HIGHLIGHT | wxTR_HIDE_ROOT |
                                  kTreeStyleExtended | wxTR_MULTIPLE | wxTR_NO_LINES;
static_assert((kPeopleTreeStyle & 0xFFFFFFFFL) == 0xC0202864L, "people tree style");

/// Shows the organisation of the signed-in server (server name empty) or of
/// a branch server. Departments come first; users fill in afterwards, from
/// the stored copy in slices or from the server a few departments at a time,
/// so a large organisation is usable before all of it is there.
class OrtTreeList : public dax::wxTreeListCtrl {
public:
    /// A row's data: a department id or a user's bare JID.
    struct ItemData : public wxTreeItemData {
        ItemData(bool user, const wxString& key, const wxString& label = wxString())
            : isUser(user), m_id(key.utf8_string()) {
            SetName(label);
        }
        /// The department's id or the user's bare JID.
        wxString Id() const { return wxString::FromUTF8(m_id); }
        /// A user's name, whatever the row shows; a department's name.
        const wxString& Name() const {
            static const wxString none;
            return m_name ? *m_name : none;
        }
        void SetName(const wxString& name) {
            // Held apart: the rows of a large roster have none, and an empty text costs 48 bytes a row.
            if (name.empty())
                m_name.reset();
            else
                m_name = std::make_unique<wxString>(name);
        }
        bool isUser;

    private:
        // A roster of 100,000 contacts has a row of each in both tabs: the
        // address is kept in UTF-8 (the toolkit's text costs four bytes a
        // character), and a name only where there is one (48 bytes when empty).
        std::string m_id;
        std::unique_ptr<wxString> m_name;
    };

    OrtTreeList(wxWindow* parent, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = kPeopleTreeStyle,
                const wxValidator& validator = wxDefaultValidator, const wxString& name = "treelistctrl");
    ~OrtTreeList() override;

    /// Builds the tree from the stored copy of its server; false when none is stored.
    bool TryLoadTree();
    /// Empties the tree and forgets its pending fetches (a refresh refills it from the replies).
    void ClearTree();
    /// Opens the own department and scrolls to it (now, or once it has arrived).
    void LoadMyDepart(bool select);
    /// Asks the server for the departments changed since `updateTime`.
    void LoadCompletedServer(const wxString& updateTime, const wxString& flag);
    /// Nothing stored for a branch server: fetches its organisation.
    virtual void OnLoadCompleted();

    wxString GetServerName() const { return m_serverName; }
    void SetServerName(const wxString& server) { m_serverName = server; }
    int GetTabId() const { return m_tabId; }
    void SetTabId(int tabId) { m_tabId = tabId; }
    int GetOtherServer() const { return m_otherServer; }
    void SetOtherServer(int other) { m_otherServer = other; }

    // Derived-tree contract
    void LayoutColumn() override;

    size_t GetDepartCount() const { return m_departItems.size(); }
    size_t GetUserCount() const { return m_orgUsers; }
    /// Whether every department's users are in, as far as the server gave
    /// them (stored slices done, no fetch pending, no retry of a failed one waiting).
    bool IsFilled() const {
        return !m_sliceTimer.IsRunning() && !m_fetchTimer.IsRunning() && !m_retryTimer.IsRunning() &&
               m_toFetch.empty() && m_inFlight == 0;
    }
    /// Whether the department's users did not all come (its row says so).
    bool IsDepartIncomplete(const wxString& id) const { return m_incomplete.count(id) != 0; }
    /// Fetches of the department's users that failed this session.
    int GetDepartFailures(const wxString& id) const { return m_retries.Failures(id); }
    /// Department requests sent and not yet answered.
    int GetFetchesInFlight() const { return m_inFlight; }
    wxTreeItemId FindDepart(const wxString& id) const;
    wxTreeItemId FindUser(const wxString& jid) const;
    /// Selects and shows the row of a user: `text` is a JID, an account of
    /// the tree's server or a user's full name (case ignored). False when
    /// the tree has no such row.
    bool PositionUser(const wxString& text);
    /// The last presence heard of a bare JID (offline when none).
    PTYPE GetPresence(const wxString& jid) const;
    /// Whether the tree shows online users only / the own department's
    /// branch only (the display options, for the organisation of the
    /// signed-in server).
    bool IsFilteringOnline() const;
    bool IsFilteringMyDepart() const;

    /// Row pictures of a person, indexed by PTYPE.
    static constexpr int kImageOnline = PTYPE_AVAILABLE;
    static constexpr int kImageAway = PTYPE_AWAY;
    static constexpr int kImageOffline = PTYPE_OFFLINE;

    /// Users per stored slice and departments fetched at once: more in flight
    /// fills sooner but makes longer batches of replies on the GUI thread.
    /// Few go out until the own department is shown (its answer must not
    /// wait for many others the server reads with it), more after it, so
    /// that the server always has the next request in hand.
    static constexpr int kUsersPerSlice = 2000;
    static constexpr int kFetchesInFlight = 4;
    static constexpr int kFetchesInFlightFilling = 256;

protected:
    /// The people store key of the tree's server.
    wxString StoreServer() const;
    void MergeDeparts(const std::vector<OrgDepartRecord>& departs);
    void AddUsers(const std::vector<OrgUserRecord>& users);
    /// Appends a person's row, showing the presence already heard of them.
    wxTreeItemId AppendPerson(const wxTreeItemId& parent, const wxString& name, const wxString& jid);
    /// Notes the presence of one resource of `jid` (bare, lower case) and
    /// shows the person's presence on every row of theirs.
    void ShowPresence(const wxString& jid, const wxString& resource, PTYPE type, int priority = 0);
    void FetchNext();
    void ShowMyDepart();
    /// Notes how the last page of a fetch of `depart` ended.
    void FetchEnded(const OrgChunk& chunk);
    /// Marks a department's row as incomplete, or not.
    void MarkIncomplete(const wxString& depart, bool incomplete);
    wxString DepartLabel(const wxString& id, const wxString& name) const;
    /// Sets the retry timer to the next retry due.
    void ScheduleRetry();
    void OnRetryTimer(wxTimerEvent& event);

    void OnOrgCome(JabberEvent& event);
    void OnSliceTimer(wxTimerEvent& event);
    void OnPresence(JabberSimpleEvent& event);
    void OnConnectionLost(JabberEvent& event);
    /// The own presence changed: while it is offline nobody's presence is known.
    void OnMyPresence(JabberEvent& event);
    /// Shows everybody offline (no session, or the own presence offline).
    void ForgetPresences();
    /// Follows the display options: relabels the rows, or rebuilds the tree
    /// from the stored copy when a filter changed.
    void OnViewOptions(wxCommandEvent& event);
    void RebuildForView();
    /// The own department and the departments above it, from `departs`.
    void FindMyBranch(const std::vector<OrgDepartRecord>& departs);
    bool IsShownDepart(const OrgDepartRecord& depart) const;
    /// A user who came online while only online users are shown gets a row.
    void AddPresentUser(const wxString& jid);
    void RemovePerson(const wxString& jid);
    /// Every row of a person (bare JID, lower case).
    std::vector<wxTreeItemId> RowsOfPerson(const wxString& key) const;
    void OnExpanded(wxTreeEvent& event);
    /// Asks for the presence of a department's members once it is in view.
    void WatchPresence(const wxTreeItemId& depart);

    int m_tabId = 0;
    int m_otherServer = 0;
    wxString m_serverName;
    bool m_showsOrganisation = true;  // group trees reuse the tree without organisation data
    int m_showType = 0;
    bool m_onlineOnly = false;
    bool m_myDepartOnly = false;
    /// A person's row opens their chat when activated (lists of picked people do not).
    bool m_opensChats = true;

private:
    /// The rows of one person: the organisation's row (none in a tree of
    /// groups) and every row showing them (a contact may sit in several
    /// groups). The first row is kept inline: most people have one.
    struct PersonRows {
        wxTreeItemId orgRow;
        wxTreeItemId first;
        std::vector<wxTreeItemId> more;
        template <class F>
        void ForEach(F&& f) const {
            if (first.IsOk()) f(first);
            for (const wxTreeItemId& row : more) f(row);
        }
    };
    /// Appends a row of `person` (key: bare JID, lower case); `jid` as given is the row's data.
    wxTreeItemId AppendPersonRow(PersonRows& person, const wxString& key, const wxTreeItemId& parent,
                                 const wxString& name, const wxString& jid);
    /// GetPresence of a JID already in lower case.
    PTYPE PresenceOf(const wxString& key) const;
    /// Empties a large tree as it goes, freeing its rows and people off the
    /// GUI thread: 100,000 of them hold the window up for over 100 ms.
    void FreeRowsAside();

    wxTreeItemId m_root;
    std::map<wxString, wxTreeItemId> m_departItems;
    // Rows per bare JID (lower case), and the resources of those not
    // offline: present while any resource is.
    std::unordered_map<std::string, PersonRows> m_people;  // by bare JID in lower case, in UTF-8
    size_t m_orgUsers = 0;  // people with an organisation row
    // A person's resources are kept up to the book's bound, as in the roster:
    // a colleague's server may announce any number of them.
    PresenceBook m_presence;
    std::set<wxString> m_departsWithUsers;
    wxString m_myDepart;
    std::set<wxString> m_myAncestors;  // strictly above the own department
    wxString m_myDepartAwaited;  // the own department, while its users are awaited
    std::deque<wxString> m_toFetch;
    std::set<wxString> m_fetching;
    int m_inFlight = 0;
    bool m_awaitFirstLoad = false;
    bool m_wantMyDepart = false;
    bool m_selectMyDepart = false;
    wxTimer m_sliceTimer;
    // Sends the next fetches from the toolkit's loop, not from within a
    // reply: replies arriving meanwhile then wait for the next turn instead
    // of lengthening the batch of queued events being handled.
    wxTimer m_fetchTimer;
    int64_t m_cursor = 0;
    // Departments whose fetch failed: asked for again after a growing wait,
    // and shown as incomplete until their users come.
    DepartRetries m_retries;
    std::set<wxString> m_incomplete;
    // Incomplete when the session began: asked for again although some of their users are stored.
    std::set<wxString> m_storedIncomplete;
    wxTimer m_retryTimer;
};
