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
}

MsgMgrFrame::~MsgMgrFrame() {
    MsgManager::GetInstance()->Forget(this);
}

void MsgMgrFrame::ShowPanel(int panel, const wxString& text) {
    m_panel = panel;
    m_text = text;
    Reload();
}

void MsgMgrFrame::Reload() {
    FillList();
    if (m_panel == PANEL_SEARCH)
        ShowLines(DaxRecordManager::GetInstance()->SearchRecords(m_text, kSearchHits));
    else if (!m_text.empty())
        SelectConversation(m_text);
}

void MsgMgrFrame::FillList() {
    m_list->Clear();
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    if (m_panel == PANEL_SEARCH) {
        SetTitle(wxString::Format(_("Message history: \"%s\""), m_text));
        return;
    }
    SetTitle(m_panel == PANEL_GROUPS ? _("Message history: group chats") : _("Message history"));
    // Group chats on their panel; everyone else with records of any kind
    // (chats, broadcasts, notices, requests that waited) on the other.
    const std::vector<wxString> peers = m_panel == PANEL_GROUPS ? records->LoadRecentPeers(RECORD_GROUPCHAT, kListed)
                                                                : records->LoadRecentPeersExcept(RECORD_GROUPCHAT, kListed);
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
    m_rows->ShowConversation(peer);
    return true;
}

void MsgMgrFrame::ShowLines(std::vector<MessageRecord> records) {
    m_chosen->Clear();
    m_rows->ShowList(std::move(records));
}
