// The contact-group tree.
#include "DaxGroupTree.h"

#include <map>

#include "ChatHelpers.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEventTypes.h"
#include "OrgUtil.h"
#include "Packet_Iq.h"
#include "RosterPush.h"
#include "wxXml2.h"

DaxGroupTree::DaxGroupTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxValidator& validator, const wxString& name)
    : OrtTreeList(parent, id, pos, size, style, validator, name) {
    m_showsOrganisation = false;
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_IQ, "DaxGroupTree", "jabEVT_JABBER_IQ");
    Bind(jabEVT_JABBER_IQ, &DaxGroupTree::OnIq, this);
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_ROSTER_PUSH, "DaxGroupTree",
                                                  "jabEVT_JABBER_ROSTER_PUSH");
    Bind(jabEVT_JABBER_ROSTER_PUSH, &DaxGroupTree::OnRosterPush, this);
}

void DaxGroupTree::OnRosterPush(JabberEvent& event) {
    event.Skip();
    // A new request supersedes one still unanswered: its answer is the newer roster.
    if (m_loads > 0) LoadGroup();
}

DaxGroupTree::~DaxGroupTree() { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

void DaxGroupTree::OnInitData() {
    LayoutColumn();
    ClearTree();
}

void DaxGroupTree::LoadGroup() {
    ++m_loads;
    if (!m_serverName.empty()) return;  // a branch server's roster is not ours to ask
    // A roster request names no recipient: the server answers for the account.
    static unsigned counter = 0;
    const wxString id = wxString::Format("roster%u", ++counter);
    m_requestId.clear();
    if (DaxJabberJob::GetInstance()->StringSend("<iq type=\"get\" id=\"" + id +
                                                "\"><query xmlns=\"jabber:iq:roster\"/></iq>"))
        m_requestId = id;
}

void DaxGroupTree::OnIq(JabberEvent& event) {
    event.Skip();
    auto* iq = dynamic_cast<Packet_Iq*>(event.GetDaxXml());
    if (!iq || m_requestId.empty() || iq->GetRootId() != m_requestId) return;
    m_requestId.clear();
    if (iq->GetRootType() != "result") return;
    const wxXml2Node query = iq->GetNode().GetFirstChildElement();
    if (!query) return;
    ClearTree();
    const wxTreeItemId root = GetRootItem();
    std::map<wxString, wxTreeItemId> groups;
    for (wxXml2Node item = query.GetFirstChildElement(); item; item = item.GetNextElement()) {
        const wxString jid = GetJidWithoutResource(item.GetPropVal("jid"));
        if (item.GetName() != "item" || jid.empty() || item.GetPropVal("subscription") == "remove") continue;
        const wxString name = item.GetPropVal("name", ParseName(jid));
        if (m_mode == 1) {
            AppendPerson(root, name, jid);
            continue;
        }
        std::vector<wxString> names;
        for (wxXml2Node g = item.GetFirstChildElement(); g; g = g.GetNextElement())
            if (g.GetName() == "group" && !g.GetNodeContent().empty()) names.push_back(g.GetNodeContent());
        if (names.empty()) names.push_back(_("Other contacts"));
        for (const wxString& group : names) {
            auto it = groups.find(group);
            if (it == groups.end()) {
                it = groups.emplace(group, AppendItem(root, group, -1, -1, new ItemData(false, group))).first;
                SetItemBold(it->second, true);
            }
            AppendPerson(it->second, name, jid);
        }
    }
    for (const auto& g : groups) Expand(g.second);
}
