/*
 * Makes the shared counters on first request; after Release, GetInstance starts again from zero.
 */
#include "MsgUnreadManager.h"

MsgUnreadManager* MsgUnreadManager::m_instance = nullptr;

MsgUnreadManager* MsgUnreadManager::GetInstance() {
    if (!m_instance) m_instance = new MsgUnreadManager;
    return m_instance;
}

void MsgUnreadManager::Release() {
    delete m_instance;
    m_instance = nullptr;
}
