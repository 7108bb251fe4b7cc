#include "qTipFrmManager.h"

#include <memory>

#include "qTipFrmBase.h"

namespace {
std::unique_ptr<qTipFrmManager> s_tipManager;
}

qTipFrmManager* qTipFrmManager::GetInstance() {
    if (!s_tipManager) s_tipManager.reset(new qTipFrmManager);
    return s_tipManager.get();
}

void qTipFrmManager::Register(const wxString& key, qTipFrmBase* tip) {
    m_tips[key] = tip;
}

void qTipFrmManager::UnRegister(const wxString& key) {
    const auto it = m_tips.find(key);
    if (it == m_tips.end()) return;
    qTipFrmBase* tip = it->second;
    m_tips.erase(it);
    if (tip) tip->Destroy();
}

qTipFrmBase* qTipFrmManager::Find(const wxString& key) const {
    const auto it = m_tips.find(key);
    return it == m_tips.end() ? nullptr : it->second;
}

void qTipFrmManager::Forget(qTipFrmBase* tip) {
    for (auto it = m_tips.begin(); it != m_tips.end(); ++it) {
        if (it->second == tip) {
            m_tips.erase(it);
            return;
        }
    }
}
