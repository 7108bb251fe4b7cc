/*
 * Turns incoming presence subscriptions and group notices into command events for the event
 * centre, and sends the user's answers back as stanzas. Both dispatchers check the sender first,
 * then wrap the other party in a client-data object that lives on the stack during synchronous
 * delivery. Accepting a friend request also notes a request of our own with the presence manager,
 * and a later answer is reported only when such a note can be taken.
 */
#include "ContactRequests.h"

#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "PresenceManager.h"
#include "SessionIdentity.h"
#include "wxXml2.h"

wxDEFINE_EVENT(talEVT_JOINUSER_CONTACTADD, wxCommandEvent);
wxDEFINE_EVENT(talEVT_JOINUSER_GROUPUSERADD, wxCommandEvent);
wxDEFINE_EVENT(talEVT_JOINGROUP_ADDQUERY, wxCommandEvent);
wxDEFINE_EVENT(talEVT_CONTACTADD_AGREE, wxCommandEvent);

namespace chatkernel {

namespace ns {
const char* const kGroup = "urn:talvix:group";
}  // namespace ns

namespace {
/// Sends `type` with `data` as client data; `data` stays the sender's: it is
/// valid while the handlers run (synchronous delivery) and taken back after.
void SendNotice(wxEventType type, wxClientData& data, int code, const wxString& text = wxEmptyString) {
    wxCommandEvent event(type, 0);
    event.SetInt(code);
    event.SetString(text);
    event.SetClientObject(&data);
    // Mode 0 is required here: the queued mode drops events that carry a client object.
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    event.SetClientObject(nullptr);
}

void SendNotice(wxEventType type, const wxString& jid, int code) {
    QJoinUser user(jid);
    SendNotice(type, user, code);
}

/// The answer code of a group answer notice; 0 for none.
int GroupAnswerCode(const wxString& action) {
    // "invite" also falls through to 0, so DispatchGroupNotice tests for it separately before
    // treating 0 as an unknown action.
    if (action == "agree") return 3;
    if (action == "refuse") return 4;
    if (action == "request") return 6;
    return 0;
}

void SendPresence(const wxString& to, const char* type) {
    DaxJabberJob::GetInstance()->StringSend("<presence to=\"" + wxXml2Escape(to) + "\" type=\"" + type + "\"/>");
}
}  // namespace

void DispatchSubscription(const wxString& type, const wxString& from) {
    const wxString bare = GetJidWithoutResource(from);
    const wxString own = GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    // A bare domain has no user part, so a subscription sent by a server is dropped here too.
    if (ParseName(bare).empty() || IsEqualJid(bare, own)) {
        LogWarning("subscription '" + type + "' from " + from + " dropped: not another user");
        return;
    }
    if (type == "subscribe") {
        SendNotice(talEVT_JOINUSER_CONTACTADD, bare, 0);
        return;
    }
    // Other types, such as "unsubscribe", end here without a notice or a log line.
    if (type != "subscribed" && type != "unsubscribed") return;
    // An answer to a request of the account's other session (the server
    // tells every session) or none at all: the roster's push shows the
    // contact; nothing here asked, so nothing here is answered.
    if (!PresenceManager::GetInstance()->TakeOwnRequest(bare)) return;
    // Friend answers use codes 1 and 2 and group answers 3, 4 and 6, so handlers of this shared
    // event can tell them apart.
    SendNotice(talEVT_CONTACTADD_AGREE, bare, type == "subscribed" ? 1 : 2);
}

void AnswerContactRequest(const wxString& jid, bool accept) {
    const wxString bare = GetJidWithoutResource(jid);
    if (bare.empty()) return;
    SendPresence(bare, accept ? "subscribed" : "unsubscribed");
    if (!accept) return;
    SendPresence(bare, "subscribe");
    // Without this note DispatchSubscription would take the contact's "subscribed" for an answer
    // nobody here asked for, and drop it.
    PresenceManager::GetInstance()->NoteOwnRequest(bare);
}

}  // namespace chatkernel

namespace chatkernel {

std::optional<bool> DispatchGroupNotice(const wxXml2Node& root, const wxXml2Node& notice, const SessionIdentity& who) {
    // An empty result means the stanza holds no group notice, so the caller can tell that apart
    // from a notice that was dropped (false).
    if (!notice.Is("group", ns::kGroup)) return std::nullopt;
    const wxString action = notice.GetPropVal("action");
    if (!IsServerSender(root.GetPropVal("from"), who)) {
        LogWarning("group notice '" + action + "' dropped: only the group service sends it");
        return false;
    }
    const wxString groupId = notice.GetPropVal("id");
    const wxString user = GetJidWithoutResource(notice.GetPropVal("user"));
    if (action == "query") {
        const wxString creator = GetJidWithoutResource(notice.GetPropVal("creator"));
        if (groupId.empty() || ParseName(creator).empty()) {
            LogWarning("group join query without a group or creator dropped");
            return false;
        }
        QSearchGroupResult group(groupId, creator, notice.GetPropVal("groupname"));
        SendNotice(talEVT_JOINGROUP_ADDQUERY, group, 0, notice.GetPropVal("text"));
        return true;
    }
    const int answer = GroupAnswerCode(action);
    // Only an invitation needs a group id: "agree" with a user but no id passes and is sent with
    // code 3, while "invite" without an id is dropped.
    if (ParseName(user).empty() || (action == "invite" && groupId.empty()) || (action != "invite" && answer == 0)) {
        LogWarning("group notice '" + action + "' without a user or group, or of an unknown kind, dropped");
        return false;
    }
    QJoinUser joinUser(user, notice.GetPropVal("name"), groupId);
    if (action == "invite")
        SendNotice(talEVT_JOINUSER_GROUPUSERADD, joinUser, 0);
    else
        SendNotice(talEVT_CONTACTADD_AGREE, joinUser, answer);
    return true;
}

bool AnswerGroupRequest(const wxString& groupId, const wxString& inviter, bool accept) {
    const wxString bare = GetJidWithoutResource(inviter);
    if (groupId.empty() || bare.empty()) return false;
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    // The counter lasts for the whole process, so successive answers get different ids, beginning
    // with group-answer-1.
    static unsigned counter = 0;
    return job->StringSend(wxString::Format("<iq type=\"set\" id=\"group-answer-%u\" to=\"", ++counter) +
                           wxXml2Escape(job->GetServername()) + "\"><group xmlns=\"" +
                           ns::kGroup + "\" action=\"answer\" id=\"" + wxXml2Escape(groupId) + "\" user=\"" +
                           wxXml2Escape(bare) + "\" accept=\"" + (accept ? "1" : "0") + "\"/></iq>");
}

}  // namespace chatkernel
