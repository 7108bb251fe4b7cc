/*
 * Keeps track of open tips through raw pointers in separate tables: by session key, by requesting
 * sender and by cascade slot. The manager does not own the windows. Closing a tip frees its slot
 * at once, while its destructor calls Forget to clear what is left. For a peer's request,
 * MayOpenPeerTip only checks the limits; the tip counts once TrackPeerTip has recorded it.
 */
#include "qTipFrmManager.h"

#include <algorithm>
#include <memory>

#include <wx/app.h>

#include "CoreLog.h"
#include "qTipFrmBase.h"

namespace {
std::unique_ptr<qTipFrmManager> s_tipManager;
constexpr size_t kMaxRefusedTold = 1024;  // beyond, further senders go untold: the log stays bounded
}

qTipFrmManager* qTipFrmManager::GetInstance() {
    if (!s_tipManager) s_tipManager.reset(new qTipFrmManager);
    return s_tipManager.get();
}

// A second tip under the same key takes over the entry while the first window stays open. Forget
// compares pointers, so the first tip's end leaves the newer entry alone.
void qTipFrmManager::Register(const wxString& key, qTipFrmBase* tip) {
    m_tips[key] = tip;
}

void qTipFrmManager::UnRegister(const wxString& key) {
    const auto it = m_tips.find(key);
    if (it == m_tips.end()) return;
    qTipFrmBase* tip = it->second;
    // Erased before Destroy, which runs the tip's answered callback: that code may come back here
    // and must not find the key.
    m_tips.erase(it);
    if (tip) tip->Destroy();
}

qTipFrmBase* qTipFrmManager::Find(const wxString& key) const {
    const auto it = m_tips.find(key);
    return it == m_tips.end() ? nullptr : it->second;
}

// Runs from the tip's destructor, so it uses the pointer for comparison only.
void qTipFrmManager::Forget(qTipFrmBase* tip) {
    m_peerTips.erase(tip);
    ReleaseCascadeSlot(tip);
    for (auto it = m_tips.begin(); it != m_tips.end(); ++it) {
        if (it->second == tip) {
            m_tips.erase(it);
            return;
        }
    }
}

// Entries stay until the tip's destructor runs, so the filter decides what counts. Senders are
// stored in lower case and must be passed that way.
size_t qTipFrmManager::CountPeerTips(const wxString& sender) const {
    // A closed tip waits for idle time to be freed: it no longer counts.
    return std::count_if(m_peerTips.begin(), m_peerTips.end(), [&sender](const auto& entry) {
        return !entry.first->IsBeingDeleted() && !wxPendingDelete.Member(entry.first) &&
               (sender.empty() || entry.second == sender);
    });
}

// With 3 own tips waiting a sender is refused; with 2 own and 7 in total the tip may open. An
// empty sender is held to the total only.
bool qTipFrmManager::MayOpenPeerTip(const wxString& sender, const wxString& what) {
    const wxString who = sender.Lower();
    const size_t own = who.empty() ? 0 : CountPeerTips(who);
    if (own < kMaxPeerTipsPerSender && CountPeerTips() < kMaxPeerTips) {
        m_refusedTold.erase(who);
        return true;
    }
    // The size test comes first, so a full set takes no more names; insert reports false for a
    // sender already told.
    if (m_refusedTold.size() < kMaxRefusedTold && m_refusedTold.insert(who).second)
        chatkernel::LogWarning(what + " from " + sender + " waits in the records: " +
                               (own >= kMaxPeerTipsPerSender ? "that sender's earlier ones are still waiting"
                                                              : "too many requests are waiting") +
                               " (told once per sender)");
    return false;
}

void qTipFrmManager::TrackPeerTip(qTipFrmBase* tip, const wxString& sender) {
    if (tip) m_peerTips[tip] = sender.Lower();
}

// Asking again returns the slot already held. With A, null, C a new tip gets slot 1; with A, B it
// gets slot 2.
size_t qTipFrmManager::TakeCascadeSlot(qTipFrmBase* tip) {
    const auto held = std::find(m_cascade.begin(), m_cascade.end(), tip);
    if (held != m_cascade.end()) return static_cast<size_t>(held - m_cascade.begin());
    const auto free = std::find(m_cascade.begin(), m_cascade.end(), nullptr);
    if (free != m_cascade.end()) {
        *free = tip;
        return static_cast<size_t>(free - m_cascade.begin());
    }
    m_cascade.push_back(tip);
    return m_cascade.size() - 1;
}

std::vector<int> qTipFrmManager::HeightsBelow(size_t slot, int own, int frame) const {
    // With own 130, frame 30 and slot 3, fitted heights 99 and 150 around a free slot give 129,
    // 130, 180.
    std::vector<int> heights(slot, own);
    for (size_t i = 0; i < slot && i < m_cascade.size(); ++i) {
        const qTipFrmBase* tip = m_cascade[i];
        if (!tip) continue;
        // By its fitted content and the frame the window manager gives tips,
        // not by its window's size, which passes through odd sizes while the
        // window manager realizes it.
        const int fitted = tip->GetFittedClientHeight();
        heights[i] = fitted > 0 ? fitted + frame : tip->GetSize().y;
    }
    return heights;
}

void qTipFrmManager::ReleaseCascadeSlot(qTipFrmBase* tip) {
    // Slots in the middle become null rather than being erased, so the other tips keep their
    // index. Releasing B from A, B, C leaves A, null, C; releasing C then leaves just A.
    std::replace(m_cascade.begin(), m_cascade.end(), tip, static_cast<qTipFrmBase*>(nullptr));
    while (!m_cascade.empty() && !m_cascade.back()) m_cascade.pop_back();
}
