#include "RosterContacts.h"

#include <memory>

#include <wx/intl.h>

#include "ChatHelpers.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEventTypes.h"
#include "JabberSimpleEvent.h"
#include "Packet_Iq.h"
#include "PanelEventTypes.h"
#include "Presence.h"
#include "QGroupManager.h"
#include "RosterPush.h"
#include "StanzaDocument.h"
#include "SubScriptionManager.h"
#include "wxXml2.h"

wxDEFINE_EVENT(cltEVT_ROSTER_CHANGED, JabberEvent);

namespace {
std::unique_ptr<RosterContacts> s_roster;

/// The contacts of a roster result whose items only its text gave (the
/// session thread read none): read here, as the session thread reads them.
std::unique_ptr<RosterRecords> ReadReply(const wxXml2Node& iq, const wxString& defaultGroup) {
    wxXml2Document doc;
    if (!doc.LoadFromString(iq.ToString())) return std::make_unique<RosterRecords>();
    chatkernel::XmlDocPtr owned(static_cast<_xmlDoc*>(doc.ReleaseIfSole()));
    std::unique_ptr<RosterRecords> contacts = chatkernel::TakeRosterReply(owned.get(), defaultGroup);
    return contacts ? std::move(contacts) : std::make_unique<RosterRecords>();
}
}  // namespace

RosterContacts* RosterContacts::GetInstance() {
    if (!s_roster) s_roster.reset(new RosterContacts);
    return s_roster.get();
}

void RosterContacts::Release() { s_roster.reset(); }

RosterContacts::RosterContacts() : m_gather(this) {
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    centre->Register(this, jabEVT_JABBER_LOGIN_SUCCESS, "RosterContacts", "jabEVT_JABBER_LOGIN_SUCCESS");
    centre->Register(this, jabEVT_JABBER_CONNECTION_LOST, "RosterContacts", "jabEVT_JABBER_CONNECTION_LOST");
    centre->Register(this, jabEVT_JABBER_IQ, "RosterContacts", "jabEVT_JABBER_IQ");
    centre->Register(this, jabEVT_JABBER_ROSTER_PUSH, "RosterContacts", "jabEVT_JABBER_ROSTER_PUSH");
    centre->Register(this, jabEVT_JABBER_PRESENCE, "RosterContacts", "jabEVT_JABBER_PRESENCE");
    centre->Register(this, jabEVT_JABBER_MYPRESENCE, "RosterContacts", "jabEVT_JABBER_MYPRESENCE");
    Bind(jabEVT_JABBER_LOGIN_SUCCESS, &RosterContacts::OnLogin, this);
    Bind(jabEVT_JABBER_CONNECTION_LOST, &RosterContacts::OnLost, this);
    Bind(jabEVT_JABBER_IQ, &RosterContacts::OnIq, this);
    Bind(jabEVT_JABBER_ROSTER_PUSH, &RosterContacts::OnPush, this);
    Bind(jabEVT_JABBER_PRESENCE, &RosterContacts::OnPresence, this);
    Bind(jabEVT_JABBER_MYPRESENCE, &RosterContacts::OnMyPresence, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FlushSlice(); }, m_gather.GetId());
}

RosterContacts::~RosterContacts() {
    m_gather.Stop();
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
}

bool RosterContacts::Request() {
    static unsigned counter = 0;
    const wxString id = wxString::Format("contacts%u", ++counter);
    m_requestId.clear();
    if (!DaxJabberJob::GetInstance()->StringSend("<iq type=\"get\" id=\"" + id +
                                                 "\"><query xmlns=\"jabber:iq:roster\"/></iq>"))
        return false;
    m_requestId = id;
    return true;
}

bool RosterContacts::IsContact(const wxString& jid) const { return Find(jid) != nullptr; }

const RosterContact* RosterContacts::Find(const wxString& jid) const {
    auto found = m_contacts.find(GetJidWithoutResource(jid).Lower());
    return found == m_contacts.end() ? nullptr : &*found;
}

std::vector<RosterContact> RosterContacts::GetContacts() const {
    std::vector<RosterContact> out;
    out.reserve(m_contacts.size());
    out.assign(m_contacts.begin(), m_contacts.end());
    return out;
}

wxArrayString RosterContacts::GetGroups() const {
    std::set<wxString> names;
    for (const auto& entry : m_contacts)
        for (const wxString& g : entry.groups) names.insert(g);
    wxArrayString groups;
    for (const wxString& g : names) groups.Add(g);
    return groups;
}

PTYPE RosterContacts::GetPresence(const wxString& jid) const {
    return m_presence.Shown(GetJidWithoutResource(jid).Lower());
}

void RosterContacts::SetContacts(const std::vector<RosterContact>& contacts) {
    RosterRecords byJid;
    for (RosterContact c : contacts) {
        c.jid = GetJidWithoutResource(c.jid).Lower();
        if (c.jid.empty()) continue;
        c.groups.Shrink();  // a copy of the toolkit's array reserves 16 names again
        auto [at, added] = byJid.insert(c);
        if (!added) {
            at->name = c.name;
            at->groups = c.groups;
        }
    }
    Replace(byJid);
}

void RosterContacts::Replace(RosterRecords& contacts) {
    m_contacts.swap(contacts);
    m_loaded = true;
    // Presence heard of people who are no contacts is not kept.
    m_presence.Retain([this](const wxString& jid) { return m_contacts.count(jid) != 0; });
    PublishGroup();
    AnnounceWhole();
}

void RosterContacts::Apply(const chatkernel::RosterChange& change) {
    const wxString jid = GetJidWithoutResource(change.jid).Lower();
    if (jid.empty()) return;
    if (change.removed) {
        auto gone = m_contacts.find(jid);
        if (gone == m_contacts.end()) return;
        m_contacts.erase(gone);
        if (m_loaded) m_presence.Note(jid, wxString(), PTYPE_OFFLINE, 0);
    } else {
        const RosterContact& c = *m_contacts.insert(RosterContact{jid, wxString(), wxArrayString()}).first;
        c.name = change.name.empty() ? ParseName(jid) : change.name;
        c.groups = change.groups;
        if (c.groups.empty()) c.groups.Add(_("Other contacts"));
    }
    // Before the roster came the group is unknown and no view lists it: the roster brings it whole.
    if (!m_loaded) return;
    QGroupManager::GetInstance(1)->SetGroupUser(GetMyContactGroupId(), jid, !change.removed);
    m_pending.contacts.insert(jid);
    Gathered();
}

void RosterContacts::PublishGroup() {
    // The group reads the records: a roster of 100,000 is not copied into it.
    QGroupManager::GetInstance(1)->SetGroupMembers(GetMyContactGroupId(),
                                                   [this](const wxString& jid) { return m_contacts.count(jid) != 0; });
}

void RosterContacts::Clear() {
    m_contacts.clear();
    m_presence.Clear();
    m_loaded = false;
    m_requestId.clear();
    if (QGroupManager* groups = QGroupManager::GetInstance(0)) groups->ForgetGroup(GetMyContactGroupId());
    AnnounceWhole();
}

void RosterContacts::Gathered() {
    // The first change of a burst starts the wait; the rest join it.
    if (!m_gather.IsRunning()) m_gather.StartOnce(kGatherMs);
}

void RosterContacts::Flush() {
    m_gather.Stop();
    if (!m_pending.whole && m_pending.contacts.empty() && m_pending.presences.empty()) return;
    RosterChanges changes;
    std::swap(changes, m_pending);
    JabberEvent event(cltEVT_ROSTER_CHANGED, 0, nullptr, &changes);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
}

void RosterContacts::FlushSlice() {
    // A burst of presence (a server announcing a large roster at once)
    // reaches the views a slice per turn of the GUI thread, not in one turn.
    if (m_pending.whole || m_pending.presences.size() <= kPresencesPerTurn) {
        Flush();
        return;
    }
    RosterChanges changes;
    changes.contacts.swap(m_pending.contacts);
    for (size_t i = 0; i < kPresencesPerTurn; ++i)
        changes.presences.insert(m_pending.presences.extract(m_pending.presences.begin()));
    m_gather.StartOnce(1);
    JabberEvent event(cltEVT_ROSTER_CHANGED, 0, nullptr, &changes);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
}

void RosterContacts::AnnounceWhole() {
    // Whatever was gathered is part of the new roster.
    m_pending = RosterChanges();
    m_pending.whole = true;
    Flush();
}

void RosterContacts::ForgetPresences() {
    for (const wxString& jid : m_presence.Clear()) m_pending.presences.insert(jid);
    if (!m_pending.presences.empty()) Gathered();
}

void RosterContacts::OnLogin(JabberEvent& event) {
    event.Skip();
    Clear();
    SubScriptionManager::GetInstance()->Reset();
    Request();
}

void RosterContacts::OnLost(JabberEvent& event) {
    event.Skip();
    Clear();
}

void RosterContacts::OnPush(JabberEvent& event) {
    event.Skip();
    if (const auto* change = static_cast<const chatkernel::RosterChange*>(event.GetData())) Apply(*change);
}

void RosterContacts::OnPresence(JabberSimpleEvent& event) {
    event.Skip();
    const Presence* presence = Presence::FromBean(event.GetBean());
    HeardPresence heard;
    if (!presence || !ReadPresence(*presence, heard)) return;
    // Once the roster is in, only its contacts' presence is kept; before, a bounded number of anyone's.
    if (m_loaded ? !m_contacts.count(heard.jid) : m_presence.Size() >= kMaxPresencesBeforeRoster) return;
    if (!m_presence.Note(heard.jid, heard.resource, heard.type, heard.priority) || !m_loaded) return;
    m_pending.presences.insert(heard.jid);
    Gathered();
}

void RosterContacts::OnMyPresence(JabberEvent& event) {
    event.Skip();
    // While the own presence is offline nobody's is known; the server sends them again.
    if (event.GetInt() == PTYPE_OFFLINE) ForgetPresences();
}

void RosterContacts::OnIq(JabberEvent& event) {
    event.Skip();
    auto* iq = dynamic_cast<Packet_Iq*>(event.GetDaxXml());
    if (!iq || m_requestId.empty() || iq->GetRootId() != m_requestId) return;
    m_requestId.clear();
    const wxXml2Node query = iq->GetNode().GetFirstChildElement();
    if (iq->GetRootType() != "result" || !query) return;
    // The session thread read the reply, naming the group of contacts in none
    // (a pass over 100,000 records here held the window up for 30 to 40 ms).
    std::unique_ptr<RosterRecords> contacts = DaxJabberJob::GetInstance()->TakeRosterReply();
    if (!contacts) contacts = ReadReply(iq->GetNode(), _("Other contacts"));
    Replace(*contacts);
}
