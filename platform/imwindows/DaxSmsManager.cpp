/*
 * Keeps received messages in one static map by id until they are shown, and opens a compose window
 * for new ones. A message enters through AddReceSms, is looked up with FindReceSms, and leaves the
 * map when ShowReceSms puts it in a tip.
 */
#include "DaxSmsManager.h"

#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "qTipFrmBase.h"

std::map<wxString, ReceivedSms> DaxSmsManager::s_received;
int DaxSmsManager::s_composers = 0;

void DaxSmsManager::AddReceSms(const ReceivedSms& sms) {
    // A message without an id is dropped, since it could not be found again; a repeated id
    // replaces the earlier message.
    if (!sms.id.empty()) s_received[sms.id] = sms;
}

const ReceivedSms* DaxSmsManager::FindReceSms(const wxString& id) {
    const auto it = s_received.find(id);
    return it == s_received.end() ? nullptr : &it->second;
}

void DaxSmsManager::ShowReceSms(const ReceivedSms* sms) {
    if (!sms) return;
    // The copy must come before the erase: sms may be the pointer FindReceSms returned into
    // s_received, and the erase would leave it dangling.
    const ReceivedSms shown = *sms;
    s_received.erase(shown.id);
    auto* tip = new qTipFrmBase(_("Short message"), shown.sender + ":\n" + shown.text, 0, shown.id);
    tip->StartTip();
}

void DaxSmsManager::SendSms(const wxString& receiver, const wxString& text) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, _("Send short message"), wxDefaultPosition, wxSize(360, 260));
    auto* panel = new wxPanel(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(panel, wxID_ANY, _("Receiver:")), 0, wxALL, 4);
    sizer->Add(new wxTextCtrl(panel, wxID_ANY, receiver), 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    sizer->Add(new wxTextCtrl(panel, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE), 1,
               wxEXPAND | wxALL, 4);
    panel->SetSizer(sizer);
    frame->Show();
    ++s_composers;
}
