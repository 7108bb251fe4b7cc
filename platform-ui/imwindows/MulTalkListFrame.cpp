#include "MulTalkListFrame.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "DaxChatRoom.h"
#include "MessageConfig.h"
#include "MessageManager.h"
#include "wxXml2.h"

namespace {
MulTalkListFrame* s_talkListFrame = nullptr;
const char* const kDiscoItems = "http://jabber.org/protocol/disco#items";
}  // namespace

MulTalkListFrame* MulTalkListFrame::GetInstance() {
    if (!s_talkListFrame) s_talkListFrame = new MulTalkListFrame;
    return s_talkListFrame;
}

MulTalkListFrame* MulTalkListFrame::Find() {
    return s_talkListFrame;
}

MulTalkListFrame::MulTalkListFrame() : ServerRequestFrame(nullptr, _("Chat Rooms"), wxSize(420, 360)) {
    auto* panel = new wxPanel(this);
    m_list = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    m_list->AppendColumn(_("Room"), wxLIST_FORMAT_LEFT, 180);
    m_list->AppendColumn(_("Address"), wxLIST_FORMAT_LEFT, 200);
    auto* reload = new wxButton(panel, wxID_REFRESH, _("Refresh"));
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(MakeStatus(panel), 1, wxALIGN_CENTER_VERTICAL);
    bottom->Add(reload, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_list, 1, wxEXPAND | wxALL, 8);
    column->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    panel->SetSizer(column);
    reload->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Reload(); });
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &MulTalkListFrame::OnActivated, this);
    Reload();
}

MulTalkListFrame::~MulTalkListFrame() {
    if (s_talkListFrame == this) s_talkListFrame = nullptr;
}

void MulTalkListFrame::Reload() {
    const wxString service = GetConferenceDomain();
    SendRequest([&](const wxString& id, const wxString&) {
        return "<iq type=\"get\" id=\"" + wxXml2Escape(id) + "\" to=\"" + wxXml2Escape(service) + "\"><query xmlns=\"" +
               kDiscoItems + "\"/></iq>";
    });
}

void MulTalkListFrame::OnReply(bool ok, const wxXml2Node& payload, const wxString& error) {
    ++m_loads;
    m_rooms.clear();
    m_list->DeleteAllItems();
    if (!ok) {
        SetStatus(wxString::Format(_("The room list is not available: %s"), error));
        return;
    }
    for (wxXml2Node item = payload ? payload.GetFirstChildElement() : wxXml2Node(); item; item = item.GetNextElement()) {
        const wxString jid = item.GetPropVal("jid");
        if (item.GetName() != "item" || jid.empty() || !jid.Contains("@")) continue;
        m_rooms.push_back(Room{jid, item.GetPropVal("name", jid.BeforeFirst('@'))});
    }
    for (size_t i = 0; i < m_rooms.size(); ++i) {
        const long row = m_list->InsertItem(static_cast<long>(i), m_rooms[i].name);
        m_list->SetItem(row, 1, m_rooms[i].jid);
    }
    SetStatus(m_rooms.empty() ? _("No chat room is open.") : wxString());
}

void MulTalkListFrame::OnActivated(wxListEvent& event) {
    EnterRoom(static_cast<size_t>(event.GetIndex()));
}

bool MulTalkListFrame::EnterRoom(size_t index) {
    if (index >= m_rooms.size()) return false;
    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* room = rooms->CreateMultiUserChatRoom(m_rooms[index].jid, m_rooms[index].name);
    if (!room) return false;
    rooms->JoinRoom(room->GetRoomId(), true);
    rooms->ShowRoom(room);
    return true;
}
