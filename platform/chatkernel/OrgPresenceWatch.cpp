/*
 * Remembers the departments named so far and sends one presence request for each, at once when
 * connected and again at every sign-in.
 */
#include "OrgPresenceWatch.h"

#include "DaxJabberJob.h"
#include "OrgPresence.h"

namespace {
const char* const kWatchAction = "watch";
}  // namespace

void OrgPresenceWatch::WatchDepartment(const wxString& departId) {
    // A department already in the set is not asked for again.
    if (departId.empty() || !m_departs.insert(departId).second) return;
    if (DaxJabberJob::GetInstance()->IsConnected()) Ask(departId);
}

void OrgPresenceWatch::OnSignedIn(const wxString& bareJid) {
    // The account is empty before the first sign-in, so departments named earlier survive it.
    if (!m_account.empty() && bareJid.CmpNoCase(m_account) != 0) m_departs.clear();
    m_account = bareJid;
    for (const wxString& id : m_departs) Ask(id);
}

void OrgPresenceWatch::Ask(const wxString& departId) {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    OrgPresence request;
    request.SetRootType("get");
    request.SetRootTo(job->GetServername());
    request.SetDepartId(departId);
    request.SetAction(kWatchAction);
    job->StringSend(request.ToXml());
}
