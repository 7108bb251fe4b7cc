/*
 * Maps each room and nick to the real address the room last gave, fed by occupant events and read
 * by RealAddress. Events arrive only after Listen has registered with the current event centre;
 * the constructor merely binds the handler.
 */
#include "RoomOccupants.h"

#include "ChatHelpers.h"
#include "DaxJabberEventCenter.h"
#include "PanelEventTypes.h"
#include "RoomNoticePackets.h"

RoomOccupants::RoomOccupants() { Bind(cltEVT_MUCROOM_OCCUPANT, &RoomOccupants::OnOccupant, this); }

RoomOccupants::~RoomOccupants() {
    if (DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance()) centre->UnRegister(this, -1);
}

void RoomOccupants::Listen() {
    DaxJabberEventCenter::GetInstance()->Register(this, cltEVT_MUCROOM_OCCUPANT, "RoomOccupants",
                                                  "cltEVT_MUCROOM_OCCUPANT");
}

wxString RoomOccupants::RealAddress(const wxString& occupant) const {
    // Rooms are found in lower case as OnOccupant stores them, nicks exactly as written.
    const auto room = m_rooms.find(GetJidWithoutResource(occupant).Lower());
    if (room == m_rooms.end()) return wxString();
    const auto who = room->second.find(ParseResource(occupant));
    return who == room->second.end() ? wxString() : who->second;
}

void RoomOccupants::OnOccupant(wxCommandEvent& event) {
    event.Skip();
    const auto* note = dynamic_cast<const MucRoomOccupant*>(event.GetClientObject());
    if (!note) return;
    const wxString room = GetJidWithoutResource(note->GetOccupant()).Lower();
    const wxString nick = ParseResource(note->GetOccupant());
    if (room.empty() || nick.empty()) return;
    if (!note->IsPresent() || note->GetRealJid().empty()) {
        // Gone, or held by someone the room does not name: no address for the nick now.
        const auto it = m_rooms.find(room);
        // Erased rather than kept, or lines by the nick's next holder would be put down to the
        // previous one.
        if (it != m_rooms.end()) it->second.erase(nick);
        return;
    }
    // Tested before operator[], which would create the room's entry. A full map still updates the
    // rooms and nicks it holds: at 20000 occupants a new nick is ignored, a known one gets its new
    // address.
    if (!m_rooms.count(room) && m_rooms.size() >= kMaxRooms) return;
    auto& occupants = m_rooms[room];
    if (!occupants.count(nick) && occupants.size() >= kMaxOccupants) return;
    occupants[nick] = note->GetRealJid();
}
