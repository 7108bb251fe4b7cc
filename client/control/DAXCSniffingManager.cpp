#include "DAXCSniffingManager.h"

#include <memory>

#include "DAXCFrameSniffing.h"

namespace {
std::unique_ptr<DAXCSniffingManager> s_manager;
}

DAXCSniffingManager* DAXCSniffingManager::GetInstance() {
    if (!s_manager) s_manager.reset(new DAXCSniffingManager);
    return s_manager.get();
}

bool DAXCSniffingManager::IsEmbedded() {
    DAXCFrameSniffing* hook = GetInstance()->GetDaxcframeSniffing();
    return hook && hook->IsEmbedded();
}
