#pragma once
// Contact requests and their answers, carried as presence subscriptions
// (RFC 6121), as the IM core's notices.
#include <wx/clntdata.h>
#include <wx/event.h>
#include <wx/string.h>

/// The other party of a request (client data of the notices below).
class QJoinUser : public wxClientData {
public:
    QJoinUser(const wxString& jid = wxEmptyString, const wxString& name = wxEmptyString) : m_jid(jid), m_name(name) {}
    wxString GetUserJid() const { return m_jid; }
    wxString GetUserNameW() const { return m_name; }

private:
    wxString m_jid;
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

namespace chatkernel {

/// Turns a received subscription (`type` "subscribe", "subscribed",
/// "unsubscribed", ...; `from` a bare JID) into its notice through the event
/// centre. Only users (a JID with a user part) other than the own account
/// are heard. GUI thread.
void DispatchSubscription(const wxString& type, const wxString& from);

/// Answers a friend request: accepting allows `jid` to see the user's
/// presence and asks for theirs; refusing tells them no.
void AnswerContactRequest(const wxString& jid, bool accept);

}  // namespace chatkernel
