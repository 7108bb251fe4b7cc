/*
 * Keeps a sorted list box in step with one room's presence events. The event centre delivers
 * presences from all senders, so each is matched against the bare room address before a row is
 * added or deleted. The rows are the only record of the members: moving to another room or losing
 * the connection empties them, and later presences fill them again.
 */
#include "RoomMemberList.h"

#include "ChatHelpers.h"
#include "DaxJabberEventCenter.h"
#include "JabberEvent.h"
#include "JabberEventTypes.h"
#include "JabberSimpleEvent.h"
#include "PanelEventTypes.h"
#include "Presence.h"
#include "ShownLine.h"

RoomMemberList::RoomMemberList(wxWindow* parent, const wxString& roomId)
    : wxListBox(parent, wxID_ANY, wxDefaultPosition, wxSize(130, -1), 0, nullptr, wxLB_SORT | wxLB_SINGLE),
      m_roomId(GetJidWithoutResource(roomId)) {
    DaxJabberEventCenter* events = DaxJabberEventCenter::GetInstance();
    events->Register(this, jabEVT_JABBER_PRESENCE, "RoomMemberList", "jabEVT_JABBER_PRESENCE");
    events->Register(this, jabEVT_JABBER_CONNECTION_LOST, "RoomMemberList", "jabEVT_JABBER_CONNECTION_LOST");
    Bind(jabEVT_JABBER_PRESENCE, &RoomMemberList::OnPresence, this);
    Bind(jabEVT_JABBER_CONNECTION_LOST, &RoomMemberList::OnConnectionLost, this);
}

RoomMemberList::~RoomMemberList() {
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
}

void RoomMemberList::SetRoom(const wxString& roomId) {
    m_roomId = GetJidWithoutResource(roomId);
    Clear();
}

void RoomMemberList::OnPresence(JabberSimpleEvent& event) {
    event.Skip();
    const Presence* presence = Presence::FromBean(event.GetBean());
    if (!presence) return;
    const wxString from = presence->GetJid();
    // "room@service/ann" passes for room@service; "room@service" alone has no nick and is dropped.
    if (from.AfterFirst('/').empty() || !IsEqualJid(GetJidWithoutResource(from), m_roomId)) return;
    // An occupant chooses its nick: the list lays out a short, shapeable form.
    const wxString nick = glyphpad::OneLineText(from.AfterFirst('/'), kShownNickChars);
    // Looked up in the shown form, since that is what the rows hold; case counts, so "Ann" and
    // "ann" are two rows.
    const int row = FindString(nick, true);
    if (presence->GetType() == PTYPE_OFFLINE) {
        if (row != wxNOT_FOUND) Delete(static_cast<unsigned>(row));
    } else if (row == wxNOT_FOUND) {
        // Reached for a nick without a row only: a further presence, say a changed status, adds
        // nothing.
        Append(nick);
    }
}

void RoomMemberList::OnConnectionLost(JabberEvent& event) {
    event.Skip();
    Clear();  // the room's presence starts again when it is entered again
}
