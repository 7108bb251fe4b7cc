#include "RosterContacts.h"

#include <memory>

#include <wx/intl.h>

#include "ChatHelpers.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEventTypes.h"
#include "Packet_Iq.h"
#include "QGroupManager.h"
#include "RosterPush.h"
#include "SubScriptionManager.h"
#include "wxXml2.h"

namespace {
std::unique_ptr<RosterContacts> s_roster;
}

RosterContacts* RosterContacts::GetInstance() {
    if (!s_roster) s_roster.reset(new RosterContacts);
    return s_roster.get();
}

void RosterContacts::Release() { s_roster.reset(); }

RosterContacts::RosterContacts() {
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    centre->Register(this, jabEVT_JABBER_LOGIN_SUCCESS, "RosterContacts", "jabEVT_JABBER_LOGIN_SUCCESS");
    centre->Register(this, jabEVT_JABBER_CONNECTION_LOST, "RosterContacts", "jabEVT_JABBER_CONNECTION_LOST");
    centre->Register(this, jabEVT_JABBER_IQ, "RosterContacts", "jabEVT_JABBER_IQ");
    centre->Register(this, jabEVT_JABBER_ROSTER_PUSH, "RosterContacts", "jabEVT_JABBER_ROSTER_PUSH");
    Bind(jabEVT_JABBER_LOGIN_SUCCESS, &RosterContacts::OnLogin, this);
    Bind(jabEVT_JABBER_CONNECTION_LOST, &RosterContacts::OnLost, this);
    Bind(jabEVT_JABBER_IQ, &RosterContacts::OnIq, this);
    Bind(jabEVT_JABBER_ROSTER_PUSH, &RosterContacts::OnPush, this);
}

RosterContacts::~RosterContacts() {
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

bool RosterContacts::IsContact(const wxString& jid) const {
    return m_contacts.count(GetJidWithoutResource(jid).Lower()) != 0;
}

std::vector<RosterContact> RosterContacts::GetContacts() const {
    std::vector<RosterContact> out;
    for (const auto& entry : m_contacts) out.push_back(entry.second);
    return out;
}

wxArrayString RosterContacts::GetGroups() const {
    wxArrayString groups;
    for (const auto& entry : m_contacts)
        for (const wxString& g : entry.second.groups)
            if (groups.Index(g) == wxNOT_FOUND) groups.Add(g);
    groups.Sort();
    return groups;
}

void RosterContacts::SetContacts(const std::vector<RosterContact>& contacts) {
    m_contacts.clear();
    for (RosterContact c : contacts) {
        c.jid = GetJidWithoutResource(c.jid).Lower();
        if (!c.jid.empty()) m_contacts[c.jid] = c;
    }
    m_loaded = true;
    PublishGroup();
}

void RosterContacts::Apply(const chatkernel::RosterChange& change) {
    const wxString jid = GetJidWithoutResource(change.jid).Lower();
    if (jid.empty()) return;
    if (change.removed) {
        m_contacts.erase(jid);
    } else {
        RosterContact& c = m_contacts[jid];
        c.jid = jid;
        c.name = change.name.empty() ? ParseName(jid) : change.name;
        c.groups = change.groups;
        if (c.groups.empty()) c.groups.Add(_("Other contacts"));
    }
    // Before the roster came the group is unknown; the roster brings it whole.
    if (m_loaded) PublishGroup();
}

void RosterContacts::PublishGroup() {
    wxArrayString jids;
    for (const auto& entry : m_contacts) jids.Add(entry.first);
    QGroupManager::GetInstance(1)->SetGroupUsers(GetMyContactGroupId(), jids);
}

void RosterContacts::Clear() {
    m_contacts.clear();
    m_loaded = false;
    m_requestId.clear();
    if (QGroupManager* groups = QGroupManager::GetInstance(0)) groups->ForgetGroup(GetMyContactGroupId());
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

void RosterContacts::OnIq(JabberEvent& event) {
    event.Skip();
    auto* iq = dynamic_cast<Packet_Iq*>(event.GetDaxXml());
    if (!iq || m_requestId.empty() || iq->GetRootId() != m_requestId) return;
    m_requestId.clear();
    const wxXml2Node query = iq->GetNode().GetFirstChildElement();
    if (iq->GetRootType() != "result" || !query) return;
    std::vector<RosterContact> contacts;
    for (wxXml2Node item = query.GetFirstChildElement(); item; item = item.GetNextElement()) {
        if (item.GetName() != "item" || item.GetPropVal("subscription") == "remove") continue;
        RosterContact c;
        c.jid = item.GetPropVal("jid");
        c.name = item.GetPropVal("name", ParseName(c.jid));
        for (wxXml2Node g = item.GetFirstChildElement(); g; g = g.GetNextElement())
            if (g.GetName() == "group" && !g.GetNodeContent().empty()) c.groups.Add(g.GetNodeContent());
        if (c.groups.empty()) c.groups.Add(_("Other contacts"));
        contacts.push_back(c);
    }
    SetContacts(contacts);
}
