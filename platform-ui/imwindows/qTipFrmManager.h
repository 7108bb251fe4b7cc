#pragma once
// The tip windows that belong to a session key.
#include <map>
#include <set>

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
    /// why in the log, once per sender until one of its tips may open again.
    bool MayOpenPeerTip(const wxString& sender, const wxString& what);
    /// Counts `tip` against `sender` until it goes away.
    void TrackPeerTip(qTipFrmBase* tip, const wxString& sender);
    /// The peer tips waiting, of `sender` (a lower-case bare JID) or of all.
    size_t CountPeerTips(const wxString& sender = wxString()) const;

private:
    qTipFrmManager() = default;
    std::map<wxString, qTipFrmBase*> m_tips;  // windows free themselves
    std::map<qTipFrmBase*, wxString> m_peerTips;  // waiting peer tips and their senders
    std::set<wxString> m_refusedTold;  // senders told of in the log, at most kMaxRefusedTold
};
