/*
 * Makes the manager on first use and answers the embedding question from the hook installed last,
 * or with false when there is none.
 */
#include "DAXCSniffingManager.h"

#include "DAXCFrameSniffing.h"

namespace {
std::unique_ptr<DAXCSniffingManager> s_sniffingManager;
}

DAXCSniffingManager* DAXCSniffingManager::GetInstance() {
    if (!s_sniffingManager) s_sniffingManager.reset(new DAXCSniffingManager);
    return s_sniffingManager.get();
}

void DAXCSniffingManager::Release() { s_sniffingManager.reset(); }

DAXCSniffingManager::~DAXCSniffingManager() = default;

void DAXCSniffingManager::SetDaxcframeSniffing(DAXCFrameSniffing* sniffing) {
    // Without this test a repeated install would leave the same hook owned twice, by m_replaced
    // and m_sniffing, and deleted twice.
    if (sniffing == m_sniffing.get()) return;
    if (m_sniffing) m_replaced.push_back(std::move(m_sniffing));
    m_sniffing.reset(sniffing);
}

bool DAXCSniffingManager::IsEmbedded() {
    DAXCFrameSniffing* hook = GetInstance()->GetDaxcframeSniffing();
    return hook && hook->IsEmbedded();
}
