#include "MsgMgrFrame.h"

#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include "DaxRecordManager.h"
#include "MsgManager.h"

namespace {
const int kListed = 5000;  // the peers of a large organisation; a list box holds that many at once
const int kShown = 500;
}  // namespace

MsgMgrFrame::MsgMgrFrame(const wxString& ownJid, int optionMask)
    : wxFrame(nullptr, wxID_ANY, _("Message history"), wxDefaultPosition, wxSize(640, 460)),
      m_ownJid(ownJid),
      m_mask(optionMask) {
    auto* split = new wxSplitterWindow(this, wxID_ANY);
    m_list = new wxListBox(split, wxID_ANY);
    m_lines = new wxTextCtrl(split, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY);
    split->SplitVertically(m_list, m_lines, 200);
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
        ShowLines(DaxRecordManager::GetInstance()->SearchRecords(m_text, kShown));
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
    return m_lines->GetValue();
}

bool MsgMgrFrame::SelectConversation(const wxString& peer) {
    const int index = m_list->FindString(peer);
    if (index == wxNOT_FOUND) return false;
    m_list->SetSelection(index);
    ShowLines(DaxRecordManager::GetInstance()->LoadRecords(peer, kShown));
    return true;
}

void MsgMgrFrame::ShowLines(const std::vector<MessageRecord>& records) {
    wxString text;
    for (const MessageRecord& r : records) {
        const wxString who = r.outgoing ? _("Me") : (r.senderName.empty() ? r.sender : r.senderName);
        text << who << "  " << r.time << "\n" << r.body << "\n";
    }
    m_lines->SetValue(text);
}
