#pragma once
// Automatic replies: the texts the user keeps, the one chosen, and the answer
// each peer gets to their first message while the user is away.
#include <set>

#include <wx/arrstr.h>
#include <wx/event.h>

/// Sent to the main window by the automatic-reply window when automatic
/// replies start: the window comes to the top.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_AUTOFRM_SHOW, wxCommandEvent);

/// GUI thread only.
class ReplyMessageManager {
public:
    /// Menu ids of the texts: the first text has kFirstApplyId.
    enum { kFirstApplyId = 1101, kMaxApplies = 10 };
    /// Longest text kept, in characters.
    static constexpr size_t kMaxTextLength = 500;

    static ReplyMessageManager* GetInstance();

    /// The stored texts (three translated ones until the user keeps their own).
    wxArrayString GetTexts() const;
    /// Keeps `texts`: each trimmed and cut to kMaxTextLength, empty ones
    /// dropped, at most kMaxApplies. The choice is kept when it still exists.
    void SetTexts(const wxArrayString& texts);
    static int GetApplyId(size_t index) { return kFirstApplyId + static_cast<int>(index); }

    /// Whether `id` is the menu id of one of the texts.
    bool ExistsApply(int id) const;
    /// Chooses the text of `id`; false (nothing changed) when there is none.
    bool SelectApply(int id);
    /// The id of the chosen text (the first one when the choice is gone).
    int GetSelectedApply() const;
    wxString GetSelectedText() const;

    /// Starts or ends automatic replies; each start answers every peer anew.
    void SetAutoReply(bool on);
    bool GetAutoReply() const { return m_autoReply; }

    /// A message from `from` arrived: while automatic replies are on and the
    /// own presence is away, a peer's first chat or normal message (not one
    /// kept by the server while the user was signed out) is answered with the
    /// chosen text. True when a reply was sent.
    bool OnPeerMessage(const wxString& from, int messageType, bool offline);
    /// The peers answered since automatic replies started.
    size_t GetAnsweredCount() const { return m_answered.size(); }

private:
    ReplyMessageManager() = default;

    bool m_autoReply = false;
    std::set<wxString> m_answered;  // bare JIDs, lower case
};

/// The IM core's switch of automatic replies (ReplyMessageManager's).
void SetAutoReply(bool on);
bool GetAutoReply();
