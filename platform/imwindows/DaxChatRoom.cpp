#include "DaxChatRoom.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "DaxJabberJob.h"
#include "MessageManager.h"

DaxChatRoom::DaxChatRoom(const wxString& roomId, const wxString& title, bool multiUser)
    : wxFrame(nullptr, wxID_ANY, title.empty() ? roomId : title, wxDefaultPosition, wxSize(420, 380)),
      m_roomId(roomId),
      m_multiUser(multiUser) {
    auto* panel = new wxPanel(this);
    m_transcript = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
    m_input = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 70), wxTE_MULTILINE);
    auto* send = new wxButton(panel, wxID_OK, _("Send"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_transcript, 1, wxEXPAND | wxALL, 4);
    sizer->Add(m_input, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    sizer->Add(send, 0, wxALIGN_RIGHT | wxALL, 4);
    panel->SetSizer(sizer);
    send->Bind(wxEVT_BUTTON, &DaxChatRoom::OnSend, this);
}

DaxChatRoom::~DaxChatRoom() {
    MessageManager::GetInstance()->ForgetRoom(this);
}

void DaxChatRoom::AppendMessage(const wxString& sender, const wxString& text) {
    m_transcript->AppendText(sender + ": " + text + "\n");
}

wxString DaxChatRoom::GetTranscript() const {
    return m_transcript->GetValue();
}

void DaxChatRoom::SetInput(const wxString& text) {
    m_input->SetValue(text);
}

bool DaxChatRoom::SendInput() {
    const wxString text = m_input->GetValue();
    if (text.Strip(wxString::both).empty()) return false;
    if (!MessageManager::GetInstance()->SendToRoom(m_roomId, m_multiUser, text)) return false;
    AppendMessage(_("Me"), text);
    m_input->Clear();
    return true;
}

void DaxChatRoom::OnSend(wxCommandEvent&) {
    SendInput();
}
