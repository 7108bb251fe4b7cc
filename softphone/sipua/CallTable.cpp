// Call table: four slots.
#include "CallTable.h"

namespace sipua {

// Manages a fixed set of call slots whose index is the call id, and names the invite states. Alloc
// resets a slot when it is taken, not when it is given back, so Get must be used to tell live
// calls from leftovers.
const char* InvStateName(InvState state)
{
    switch (state) {
    case InvState::Null: return "NULL";
    case InvState::Calling: return "CALLING";
    case InvState::Incoming: return "INCOMING";
    case InvState::Early: return "EARLY";
    case InvState::Connecting: return "CONNECTING";
    case InvState::Confirmed: return "CONFIRMED";
    case InvState::Disconnected: return "DISCONNCTD";
    }
    return "?";
}

int CallTable::Alloc()
{
    for (int i = 0; i < kMaxCalls; ++i) {
        if (!m_slots[i].inUse) {
            // rtp and rtpPort are left alone, because the slot keeps its socket from call to call.
            CallSlot& s = m_slots[i];
            s.inUse = true;
            s.info = CallInfo{};
            s.info.id = i;
            s.sess = nullptr;
            s.port.reset();
            s.localHold = false;
            s.refer = nullptr;
            s.referNotify = true;
            s.invite = nullptr;
            s.toUser.clear();
            s.callId.clear();
            return i;
        }
    }
    return -1;
}

// Only the flag is cleared: the slot's reference to its port lasts until the next Alloc of that
// slot.
void CallTable::Free(int id)
{
    if (id >= 0 && id < kMaxCalls)
        m_slots[id].inUse = false;
}

CallSlot* CallTable::Get(int id)
{
    if (id < 0 || id >= kMaxCalls || !m_slots[id].inUse)
        return nullptr;
    return &m_slots[id];
}

bool CallTable::InUse(int id) const
{
    return id >= 0 && id < kMaxCalls && m_slots[id].inUse;
}

int CallTable::Count() const
{
    int n = 0;
    for (const auto& s : m_slots)
        n += s.inUse ? 1 : 0;
    return n;
}

} // namespace sipua
