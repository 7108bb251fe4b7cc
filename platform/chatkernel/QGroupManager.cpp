#include "QGroupManager.h"

#include <memory>

namespace {
std::unique_ptr<QGroupManager>& Instance() {
    static std::unique_ptr<QGroupManager> instance;
    return instance;
}
}  // namespace

QGroupManager* QGroupManager::GetInstance(int create) {
    if (!Instance() && create) Instance().reset(new QGroupManager);
    return Instance().get();
}

void QGroupManager::Release() {
    Instance().reset();
}

void QGroupManager::GetUserGroups(const wxString&, const wxString&) {
    // Seam: the group pages refill from the roster; the request is counted.
    ++m_requests;
}
