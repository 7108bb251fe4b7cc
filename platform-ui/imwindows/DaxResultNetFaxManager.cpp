/*
 * Holds fax result texts by session and drops each one as it is shown in a tip window.
 */
#include "DaxResultNetFaxManager.h"

#include <memory>

#include <wx/intl.h>

#include "qTipFrmBase.h"

namespace {
std::unique_ptr<DaxResultNetFaxManager> s_netFaxManager;
}

DaxResultNetFaxManager* DaxResultNetFaxManager::GetInstance() {
    if (!s_netFaxManager) s_netFaxManager.reset(new DaxResultNetFaxManager);
    return s_netFaxManager.get();
}

bool DaxResultNetFaxManager::ShowResultSession(const wxString& sessionId) {
    const auto it = m_results.find(sessionId);
    if (it == m_results.end()) return false;
    auto* tip = new qTipFrmBase(_("Network fax"), it->second, 0, sessionId);
    // The text is read through `it`, so the entry may go only after the tip is made; asking again
    // for the session then gives false.
    m_results.erase(it);
    tip->StartTip();
    return true;
}
