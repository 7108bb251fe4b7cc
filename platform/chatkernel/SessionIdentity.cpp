/*
 * The sender checks work on a snapshot of the session's addresses passed in by the caller and read
 * no global state; CurrentSessionIdentity fills that snapshot from the job and the configuration.
 */
#include "SessionIdentity.h"

#include <wx/tokenzr.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "OwnServerFacts.h"

namespace chatkernel {

bool IsServerSender(const wxString& from, const SessionIdentity& who) {
    if (from.empty()) return true;
    // Empty addresses are skipped, so an identity with nothing filled in matches only a missing
    // sender.
    if (!who.domain.empty() && from.CmpNoCase(who.domain) == 0) return true;
    if (!who.ownJid.empty() && IsEqualJid(from, who.ownJid)) return true;
    for (const wxString& service : who.serviceJids)
        if (!service.empty() && (from.CmpNoCase(service) == 0 || IsEqualJid(from, service))) return true;
    return false;
}

bool IsServerDomainSender(const wxString& from, const SessionIdentity& who) {
    return from.empty() || (!who.domain.empty() && from.CmpNoCase(who.domain) == 0);
}

SessionIdentity CurrentSessionIdentity() {
    SessionIdentity who;
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    who.ownJid = job->GetMyJid();
    who.domain = job->GetServername();
    // With these delimiters the tokenizer also returns empty tokens: "a; b" gives "a", "" and "b",
    // so IsServerSender has to skip empty entries.
    wxStringTokenizer services(GetConfig_ServiceJids(), ";, ");
    while (services.HasMoreTokens()) who.serviceJids.push_back(services.GetNextToken());
    who.serverStampsIds = OwnServerStampsIds();
    return who;
}

}  // namespace chatkernel
