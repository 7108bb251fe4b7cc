/*
 * Defines the room-change event and the process-wide room list, whose lookup gives null for an
 * unknown id.
 */
#include "RoomManager.h"

wxDEFINE_EVENT(jabEVT_JABBER_MUC, JabberMucRoomEvent);

RoomManager* RoomManager::GetInstance() {
    static RoomManager instance;
    return &instance;
}

const MucRoomBean* RoomManager::FindRoom(const wxString& id) const {
    const auto it = m_rooms.find(id);
    return it == m_rooms.end() ? nullptr : &it->second;
}
