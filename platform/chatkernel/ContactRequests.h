#pragma once
// Contact requests and their answers, carried as presence subscriptions
// (RFC 6121), as the IM core's notices.
#include <optional>

#include <wx/clntdata.h>
#include <wx/event.h>
#include <wx/string.h>

/// The other party of a request (client data of the notices below); a
/// group invitation also names the group.
class QJoinUser : public wxClientData {
public:
    QJoinUser(const wxString& jid = wxEmptyString, const wxString& name = wxEmptyString,
              const wxString& groupId = wxEmptyString)
        : m_jid(jid), m_name(name), m_groupId(groupId) {}
    wxString GetUserJid() const { return m_jid; }
    wxString GetUserNameW() const { return m_name; }
    wxString GetGroupID() const { return m_groupId; }

private:
    wxString m_jid;
    wxString m_name;
    wxString m_groupId;
};

/// A group the user may join (client data of talEVT_JOINGROUP_ADDQUERY).
class QSearchGroupResult : public wxClientData {
public:
    QSearchGroupResult(const wxString& groupId = wxEmptyString, const wxString& creatorId = wxEmptyString,
                       const wxString& name = wxEmptyString)
        : m_groupId(groupId), m_creatorId(creatorId), m_name(name) {}
    wxString GetGroupID() const { return m_groupId; }
    wxString GetCreaterID() const { return m_creatorId; }
    wxString GetGroupName() const { return m_name; }

private:
    wxString m_groupId;
    wxString m_creatorId;
    wxString m_name;
};

/// Someone asks to add the user as a friend (a subscription request).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_JOINUSER_CONTACTADD, wxCommandEvent);
/// Someone invites the user into a group.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_JOINUSER_GROUPUSERADD, wxCommandEvent);
/// A group the user may join asks for an answer; the string may hold a text.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_JOINGROUP_ADDQUERY, wxCommandEvent);
/// An answer to the user's own request; the integer is the answer code
/// (1 friend agreed, 2 friend refused, 3 group agreed, 4 group refused,
/// 5 already friends, 6 group request).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_CONTACTADD_AGREE, wxCommandEvent);

class wxXml2Node;
struct SessionIdentity;

namespace chatkernel {

namespace ns {
/// The group service's notices and the answers to them (docs/org-protocol.md).
extern const char* const kGroup;
}  // namespace ns

/// Turns a received subscription (`type` "subscribe", "subscribed",
/// "unsubscribed", ...; `from` a bare JID) into its notice through the event
/// centre. Only users (a JID with a user part) other than the own account
/// are heard. GUI thread.
void DispatchSubscription(const wxString& type, const wxString& from);

/// Answers a friend request: accepting allows `jid` to see the user's
/// presence and asks for theirs; refusing tells them no.
void AnswerContactRequest(const wxString& jid, bool accept);

/// Turns a group notice of the group service carried in a message stanza
/// (an invitation, a join query, an answer) into its notice. Empty when the
/// stanza carries none; false when it was dropped (not from the server, no
/// user or group, unknown action). GUI thread. `notice`: the stanza's first
/// "group" child of kGroup, found with the others' (MessageChildren), or empty.
std::optional<bool> DispatchGroupNotice(const wxXml2Node& root, const wxXml2Node& notice, const SessionIdentity& who);

/// Answers the group service: `accept` or not the invitation of `inviter`
/// into `groupId`, or the join query of group `groupId` created by `inviter`.
bool AnswerGroupRequest(const wxString& groupId, const wxString& inviter, bool accept);

}  // namespace chatkernel
