/*
 * Maps each room id to one receiver record, replacing the old record when a room is added again.
 */
#include "MulticastManager.h"

MulticastManager* MulticastManager::GetInstance() {
    static MulticastManager instance;
    return &instance;
}

void MulticastManager::AddReceiver(const wxString& address, int port, const wxString& roomId, int kind) {
    m_receivers[roomId] = MulticastReceiver{address, port, roomId, kind};
}

// The pointer refers into the map and dangles after RemoveReceiver or Clear for that room.
const MulticastReceiver* MulticastManager::FindReceiver(const wxString& roomId) const {
    const auto it = m_receivers.find(roomId);
    return it == m_receivers.end() ? nullptr : &it->second;
}
