/*
 * Holds the user's own presence, tells the server and the client's windows about changes, and
 * tracks which contacts this session has asked for a subscription. Sign-in, sign-out and a manual
 * change each update the stored state first and announce it afterwards, so handlers read the new
 * values. The organisation watch is started again at sign-in and on a return from offline.
 */
#include "PresenceManager.h"

#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "JabberEventTypes.h"
#include "PanelEventTypes.h"
#include "Presence.h"
#include "wxXml2.h"

namespace {
// Maps any unknown number to offline, so a bad value never shows the user as available.
PTYPE ToType(int type) {
    if (type == PTYPE_AVAILABLE || type == PTYPE_AWAY) return static_cast<PTYPE>(type);
    return PTYPE_OFFLINE;
}
}  // namespace

PresenceManager::PresenceManager() = default;

PresenceManager* PresenceManager::GetInstance() {
    static PresenceManager instance;
    return &instance;
}

void PresenceManager::SetNextPresence(int type) { m_nextPresence = ToType(type); }

void PresenceManager::SetMyPresence(int type) {
    if (!m_myPresence) m_myPresence = std::make_unique<Presence>();
    const PTYPE t = ToType(type);
    // Read before the next line overwrites it; the return from offline is detected from this value
    // at the end.
    const bool wasOffline = m_mySubPresence == PTYPE_OFFLINE;
    m_mySubPresence = t;
    m_myPresence->SetType(t);
    m_myPresence->SetShow(t == PTYPE_AWAY ? "away" : wxString());
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    // Without a connection only the local state changes and is announced.
    if (job->IsConnected()) {
        if (t == PTYPE_OFFLINE)
            job->StringSend("<presence type=\"unavailable\"/>");
        else if (t == PTYPE_AWAY)
            job->StringSend("<presence><show>away</show></presence>");
        else
            job->StringSend("<presence/>");
    }
    Announce();
    // Back from offline: the contacts' presence was forgotten; the server
    // sends the roster's again, the organisation's is asked for anew.
    if (wasOffline && t != PTYPE_OFFLINE && job->IsConnected())
        m_orgWatch.OnSignedIn(GetJidWithoutResource(job->GetMyJid()));
}

// Sends no presence stanza itself; it only records and announces the state.
void PresenceManager::OnSignedIn(const wxString& jid) {
    // A new session has asked nobody yet.
    m_ownRequests.clear();
    if (!m_myPresence) m_myPresence = std::make_unique<Presence>();
    m_myPresence->SetJid(jid);
    // Only away is carried over: a next presence of offline also ends up as available here.
    const PTYPE t = m_nextPresence == PTYPE_AWAY ? PTYPE_AWAY : PTYPE_AVAILABLE;
    m_mySubPresence = t;
    m_myPresence->SetType(t);
    m_myPresence->SetShow(t == PTYPE_AWAY ? "away" : wxString());
    Announce();
    m_orgWatch.OnSignedIn(jid.BeforeFirst('/'));
}

void PresenceManager::OnSignedOut() {
    m_mySubPresence = PTYPE_OFFLINE;
    // A second sign-out, or one before any presence exists, announces nothing.
    if (!m_myPresence || m_myPresence->GetType() == PTYPE_OFFLINE) return;
    m_myPresence->SetType(PTYPE_OFFLINE);
    m_myPresence->SetShow(wxString());
    Announce();
}

void PresenceManager::Announce() {
    JabberEvent event(jabEVT_JABBER_MYPRESENCE, 0);
    event.SetInt(m_myPresence ? m_myPresence->GetType() : PTYPE_OFFLINE);
    DaxJabberJob::GetInstance()->SendEvent(event, 0);
    if (!m_myPresence) return;
    // The own presence also goes out as a presence, as the server reflects it.
    JabberSimpleEvent presence(jabEVT_JABBER_PRESENCE, 0);
    // The event gets a pointer to the manager's own object, which stays owned here.
    presence.SetBean(m_myPresence.get());
    DaxJabberJob::GetInstance()->SendEvent(presence, 0);
}

int PresenceManager::SubcribePresence(const wxArrayString& jids, const wxString& status, bool unsubscribe) {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    const wxString own = GetJidWithoutResource(job->GetMyJid());
    int sent = 0;
    for (const wxString& jid : jids) {
        const wxString bare = GetJidWithoutResource(jid);
        // Skips addresses without a user name, such as a bare domain, and the user's own account.
        if (ParseName(bare).empty() || IsEqualJid(bare, own)) continue;
        wxString stanza = "<presence to=\"" + wxXml2Escape(bare) + "\" type=\"" +
                          (unsubscribe ? "unsubscribe" : "subscribe") + "\"";
        stanza += status.empty() ? wxString("/>") : ("><status>" + wxXml2Escape(status) + "</status></presence>");
        // A request that could not be sent is neither counted nor remembered.
        if (!job->StringSend(stanza)) continue;
        ++sent;
        if (!unsubscribe) NoteOwnRequest(bare);
    }
    return sent;
}

void PresenceManager::NoteOwnRequest(const wxString& jid) {
    // At the limit the request has still gone out and is counted, but TakeOwnRequest will later
    // answer false for it.
    if (m_ownRequests.size() >= kMaxOwnRequests) return;
    m_ownRequests.insert(GetJidWithoutResource(jid).Lower());
}

bool PresenceManager::TakeOwnRequest(const wxString& jid) {
    // Erasing makes the answer count once: a second call for the same contact gives false.
    return m_ownRequests.erase(GetJidWithoutResource(jid).Lower()) > 0;
}
