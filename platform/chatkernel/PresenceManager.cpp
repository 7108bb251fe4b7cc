#include "PresenceManager.h"

PresenceManager* PresenceManager::GetInstance() {
    static PresenceManager instance;
    return &instance;
}
