#pragma once
// The IM core's presence singleton.
#include "ImTypes.h"

/// Presence of the signed-in user.
class PresenceManager {
public:
    static PresenceManager* GetInstance();

    /// The signed-in user's own subscription presence (PTYPE_OFFLINE until known).
    PTYPE GetMySubPrence() const { return m_mySubPresence; }
    void SetMySubPrence(PTYPE type) { m_mySubPresence = type; }

private:
    PresenceManager() = default;
    PTYPE m_mySubPresence = PTYPE_OFFLINE;
};
