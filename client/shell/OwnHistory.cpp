/*
 * Opens the signed-in user's history window: it first refuses if history is disabled, then picks
 * the JID, and last takes the view options from a script and lets MsgManager create the frame.
 */
#include "OwnHistory.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "ImTypes.h"
#include "InterceptorHelper.h"
#include "MsgManager.h"
#include "PresenceManager.h"

namespace talvix::shell {

MsgMgrFrame* OpenOwnHistory(wxWindow* parent, HistoryOwner owner) {
    if (!DaxRecordManager::GetInstance()->GetEnableHistory()) {
        wxMessageDialog sorry(parent, _("I'm sorry for that you cann't use this module!"), _("Message:"),
                              wxOK | wxCENTRE);
        sorry.ShowModal();
        return nullptr;
    }
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    // Signed in without a server, the history is the offline account's.
    wxString jid;
    // The presence is tested before `owner`, so an offline sign-in overrides the requested form of
    // the JID.
    if (PresenceManager::GetInstance()->GetNextPresence() == PTYPE_OFFLINE)
        jid = job->GetMyOfflineJid();
    else
        jid = owner == HistoryOwner::FullJid ? job->GetMyJid() : GetJidWithoutResource(job->GetMyJid());
    // A script that returns 0 cannot be told from one that gave no answer: both become 127, while
    // a 5 would pass unchanged.
    int mask = InterceptorHelper::execute("GetHistoryViewOptions");
    if (mask == 0) mask = 127;
    return MsgManager::GetInstance()->CreateMsgMgrFrm(jid, mask);
}

}  // namespace talvix::shell
