#include "MsgMgrFrame.h"

#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

#include "BoundedTextView.h"
#include "DaxRecordManager.h"
#include "HistoryLinesView.h"
#include "MsgManager.h"

namespace {
const int kListed = 5000;  // the peers of a large organisation; a list box holds that many at once
const int kSearchHits = 500;
}  // namespace

MsgMgrFrame::MsgMgrFrame(const wxString& ownJid, int optionMask)
    : wxFrame(nullptr, wxID_ANY, _("Message history"), wxDefaultPosition, wxSize(640, 460)),
      m_ownJid(ownJid),
      m_mask(optionMask) {
    auto* split = new wxSplitterWindow(this, wxID_ANY);
    m_list = new wxListBox(split, wxID_ANY);
    auto* lines = new wxSplitterWindow(split, wxID_ANY);
    m_rows = new HistoryLinesView(lines);
    // Of the chosen line the pane lays out as much as a chat window does.
    m_chosen = new BoundedTextView(lines);
    lines->SplitHorizontally(m_rows, m_chosen, -100);
    lines->SetSashGravity(1.0);
    split->SplitVertically(m_list, lines, 200);
    m_rows->SetOnChosen([this](const wxString& text) { m_chosen->SetText(text, GetTitle()); });
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) {
        if (m_panel != PANEL_SEARCH) SelectConversation(e.GetString());
    });
    m_follow.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowStored(); }, m_follow.GetId());
}

MsgMgrFrame::~MsgMgrFrame() {
    m_follow.Stop();
    if (DaxRecordManager* records = DaxRecordManager::Find()) records->UnwatchCommits(this);
    MsgManager::GetInstance()->Forget(this);
}

void MsgMgrFrame::NoteStored(const DaxRecordManager::StoredPeers& peers) {
    // A burst commits many times a second: the window follows at its own pace.
    for (const auto& peer : peers) DaxRecordManager::NoteStoredPeer(m_stored, peer.first, peer.second);
    if (!m_follow.IsRunning()) m_follow.StartOnce(kFollowMs);
}

void MsgMgrFrame::ShowStored() {
    DaxRecordManager::StoredPeers stored;
    stored.swap(m_stored);
    if (m_panel == PANEL_SEARCH) return;  // hits of the search made
    const wxString selected = m_list->GetStringSelection();
    for (const auto& peer : stored) {
        if (m_panel == PANEL_GROUPS && peer.second != RECORD_GROUPCHAT) continue;
        // The newest conversation first, as the list was read.
        const int at = m_list->FindString(peer.first, true);
        if (at == 0) continue;
        if (at != wxNOT_FOUND) m_list->Delete(static_cast<unsigned int>(at));
        m_list->Insert(peer.first, 0);
        if (m_list->GetCount() > static_cast<unsigned int>(kListed)) m_list->Delete(m_list->GetCount() - 1);
    }
    if (!selected.empty()) m_list->SetStringSelection(selected);
    for (const auto& peer : stored)
        if (peer.first == m_shown) m_rows->Recount();
}

void MsgMgrFrame::ShowPanel(int panel, const wxString& text) {
    m_panel = panel;
    m_text = text;
    Reload();
}

void MsgMgrFrame::Reload() {
    // Watched anew with each reading: the store may have been opened again
    // (another user signed in) since the window was made.
    DaxRecordManager::GetInstance()->WatchCommits(this, [this](const DaxRecordManager::StoredPeers& peers) {
        NoteStored(peers);
    });
    FillList();
    if (m_panel == PANEL_SEARCH)
        ShowLines(DaxRecordManager::GetInstance()->SearchRows(m_text, kSearchHits, HistoryLinesView::kRowChars + 1));
    else if (!m_text.empty())
        SelectConversation(m_text);
}

void MsgMgrFrame::FillList() {
    m_list->Clear();
    m_stored.clear();  // read now
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    if (m_panel == PANEL_SEARCH) {
        SetTitle(wxString::Format(_("Message history: \"%s\""), m_text));
        return;
    }
    SetTitle(m_panel == PANEL_GROUPS ? _("Message history: group chats") : _("Message history"));
    // Group chats on their panel; every conversation (chats, group chats,
    // broadcasts, notices, requests that waited) on the other.
    const std::vector<wxString> peers = m_panel == PANEL_GROUPS ? records->LoadRecentPeers(RECORD_GROUPCHAT, kListed)
                                                                : records->LoadRecentConversations(kListed);
    for (const wxString& peer : peers) m_list->Append(peer);
}

wxArrayString MsgMgrFrame::GetConversations() const {
    return m_list->GetStrings();
}

wxString MsgMgrFrame::GetShownText() const {
    wxString text;
    const std::pair<long, long> rows = m_rows->RowsInView();
    for (long row = rows.first; row < rows.second; ++row)
        if (const MessageRecord* record = m_rows->RecordAt(row)) text << HistoryLinesView::TextOf(*record);
    return text;
}

bool MsgMgrFrame::SelectConversation(const wxString& peer) {
    const int index = m_list->FindString(peer);
    if (index == wxNOT_FOUND) return false;
    m_list->SetSelection(index);
    m_chosen->Clear();
    m_shown = peer;
    m_rows->ShowConversation(peer);
    return true;
}

void MsgMgrFrame::ShowLines(std::vector<RecordRow> rows) {
    m_chosen->Clear();
    m_shown.clear();
    m_rows->ShowList(std::move(rows));
}
