#pragma once
// The tip windows that belong to a session key.
#include <map>
#include <set>
#include <vector>

#include <wx/string.h>

class qTipFrmBase;

/// Keeps the tip window of each session key, so a shown session can drop it.
class qTipFrmManager {
public:
    static qTipFrmManager* GetInstance();

    void Register(const wxString& key, qTipFrmBase* tip);
    /// Closes the tip of `key`, if any, and forgets the key.
    void UnRegister(const wxString& key);
    qTipFrmBase* Find(const wxString& key) const;
    /// A tip window going away.
    void Forget(qTipFrmBase* tip);

    /// Tips that answer what a peer asked for (room invitations, calls,
    /// assistance, video and audio rooms) wait until the user closes them,
    /// so each costs a window: a sender has at most kMaxPeerTipsPerSender
    /// waiting, and all senders kMaxPeerTips together.
    static constexpr size_t kMaxPeerTipsPerSender = 3;
    static constexpr size_t kMaxPeerTips = 8;
    /// Whether a tip for `sender` (a bare JID) may open now; when not, says
    /// why in the log, once per sender until one of its tips may open again
    /// (the caller keeps the request in the records: HeldRequests).
    bool MayOpenPeerTip(const wxString& sender, const wxString& what);
    /// Counts `tip` against `sender` until it goes away.
    void TrackPeerTip(qTipFrmBase* tip, const wxString& sender);
    /// The peer tips waiting, of `sender` (a lower-case bare JID) or of all.
    size_t CountPeerTips(const wxString& sender = wxString()) const;

    /// The place of a shown tip in the cascade from the work area's corner:
    /// the lowest free one, so that no waiting tip hides another. Kept
    /// until the tip goes (Forget).
    size_t TakeCascadeSlot(qTipFrmBase* tip);
    /// The heights, frame included, of the slots below `slot` for a tip
    /// `own` high whose frame is `frame` high, lowest first (a free slot is
    /// `own` high).
    std::vector<int> HeightsBelow(size_t slot, int own, int frame) const;
    /// The height of the window manager's frame around a tip, as last told
    /// (0 until a tip was framed): what a tip not framed yet will grow by.
    int GetTipFrame() const { return m_tipFrame; }
    void NoteTipFrame(int frame) {
        if (frame > 0) m_tipFrame = frame;
    }
    /// A tip closed: its place goes to the next tip (it is freed at idle time).
    void ReleaseCascadeSlot(qTipFrmBase* tip);

private:
    qTipFrmManager() = default;
    std::map<wxString, qTipFrmBase*> m_tips;  // windows free themselves
    std::map<qTipFrmBase*, wxString> m_peerTips;  // waiting peer tips and their senders
    std::set<wxString> m_refusedTold;  // senders told of in the log, at most kMaxRefusedTold
    std::vector<qTipFrmBase*> m_cascade;  // shown tips by slot; null where a slot is free
    int m_tipFrame = 0;
};
