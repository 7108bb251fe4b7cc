/*
 * Keeps ids in memory, latest first, without duplicates and at most 20 long. Release empties the
 * list but leaves the controller in place, so pointers from Get stay valid.
 */
#include "DaxRecentConnectController.h"

#include <memory>

namespace {
std::unique_ptr<DaxRecentConnectController> s_controller;
const size_t kMaxRecent = 20;
}  // namespace

DaxRecentConnectController* DaxRecentConnectController::Get() {
    if (!s_controller) s_controller.reset(new DaxRecentConnectController);
    return s_controller.get();
}

void DaxRecentConnectController::Release() {
    m_recent.clear();
}

void DaxRecentConnectController::AddRecent(const wxString& jid) {
    // Taking out the old entry first makes a repeated contact move up: adding B to A, B, C gives
    // B, A, C.
    const int at = m_recent.Index(jid);
    if (at != wxNOT_FOUND) m_recent.RemoveAt(at);
    m_recent.Insert(jid, 0);
    if (m_recent.size() > kMaxRecent) m_recent.RemoveAt(kMaxRecent, m_recent.size() - kMaxRecent);
}

void DaxRecentConnectController::DeleteRecent(const wxString& id, int /*kind*/) {
    const int at = m_recent.Index(id);
    if (at != wxNOT_FOUND) m_recent.RemoveAt(at);
}
