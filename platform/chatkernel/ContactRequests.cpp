#include "ContactRequests.h"

#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "wxXml2.h"

wxDEFINE_EVENT(talEVT_JOINUSER_CONTACTADD, wxCommandEvent);
wxDEFINE_EVENT(talEVT_JOINUSER_GROUPUSERADD, wxCommandEvent);
wxDEFINE_EVENT(talEVT_JOINGROUP_ADDQUERY, wxCommandEvent);
wxDEFINE_EVENT(talEVT_CONTACTADD_AGREE, wxCommandEvent);

namespace chatkernel {

namespace {
void SendNotice(wxEventType type, const wxString& jid, int code) {
    wxCommandEvent event(type, 0);
    event.SetInt(code);
    QJoinUser user(jid);  // valid while the handlers run (synchronous delivery)
    event.SetClientObject(&user);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    event.SetClientObject(nullptr);
}

void SendPresence(const wxString& to, const char* type) {
    DaxJabberJob::GetInstance()->StringSend("<presence to=\"" + wxXml2Escape(to) + "\" type=\"" + type + "\"/>");
}
}  // namespace

void DispatchSubscription(const wxString& type, const wxString& from) {
    const wxString bare = GetJidWithoutResource(from);
    const wxString own = GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    if (ParseName(bare).empty() || IsEqualJid(bare, own)) {
        LogWarning("subscription '" + type + "' from " + from + " dropped: not another user");
        return;
    }
    if (type == "subscribe")
        SendNotice(talEVT_JOINUSER_CONTACTADD, bare, 0);
    else if (type == "subscribed")
        SendNotice(talEVT_CONTACTADD_AGREE, bare, 1);
    else if (type == "unsubscribed")
        SendNotice(talEVT_CONTACTADD_AGREE, bare, 2);
}

void AnswerContactRequest(const wxString& jid, bool accept) {
    const wxString bare = GetJidWithoutResource(jid);
    if (bare.empty()) return;
    SendPresence(bare, accept ? "subscribed" : "unsubscribed");
    if (accept) SendPresence(bare, "subscribe");
}

}  // namespace chatkernel
