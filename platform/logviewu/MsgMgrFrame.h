#pragma once
// The message-history window.
#include <wx/frame.h>
#include <wx/timer.h>

#include "DaxRecordManager.h"
#include "MessageRecord.h"

class BoundedTextView;
class HistoryLinesView;
class wxListBox;

/// Conversations on the left (every conversation, group chats, or search
/// hits), the stored lines of the chosen one on the right, every one of them
/// reachable, and below them the text of the line chosen there: its first
/// lines, and under a longer one the link that opens it whole
/// (BoundedTextView). What is stored while it is open shows: a conversation
/// with new records moves to the top of the list, the chosen one grows by its
/// new lines.
class MsgMgrFrame : public wxFrame {
public:
    /// The panels the window can show.
    enum Panel { PANEL_CHATS = 1, PANEL_GROUPS = 2, PANEL_SEARCH = 16 };

    MsgMgrFrame(const wxString& ownJid, int optionMask);
    ~MsgMgrFrame() override;

    const wxString& GetOwnJid() const { return m_ownJid; }
    int GetOptionMask() const { return m_mask; }
    int GetPanel() const { return m_panel; }
    /// Shows `panel`; `text` picks a conversation (chats, groups) or is searched for.
    void ShowPanel(int panel, const wxString& text);
    /// Reads the records again.
    void Reload();
    wxArrayString GetConversations() const;
    /// The rows in view on the right, as text (each row's start of its record).
    wxString GetShownText() const;
    HistoryLinesView* GetLinesView() const { return m_rows; }
    /// The text of the line chosen.
    BoundedTextView* GetChosenView() const { return m_chosen; }
    /// Shows the stored lines of `peer`; false when it is not listed.
    bool SelectConversation(const wxString& peer);

    /// How long records stored meanwhile gather before the window shows them.
    static constexpr int kFollowMs = 250;

private:
    void FillList();
    /// Records of `peers` were stored: shown after kFollowMs.
    void NoteStored(const DaxRecordManager::StoredPeers& peers);
    void ShowStored();
    void ShowLines(std::vector<RecordRow> rows);

    wxString m_ownJid;
    int m_mask;
    int m_panel = PANEL_CHATS;
    wxString m_text;
    wxListBox* m_list = nullptr;
    HistoryLinesView* m_rows = nullptr;
    BoundedTextView* m_chosen = nullptr;  // the text of the line chosen
    wxString m_shown;                     // the conversation on the right
    DaxRecordManager::StoredPeers m_stored;  // conversations with records stored since last shown
    wxTimer m_follow;
};
