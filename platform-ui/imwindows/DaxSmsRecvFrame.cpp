#include "DaxSmsRecvFrame.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "PeerTextBounds.h"
#include "ShownLine.h"

DaxSmsRecvFrame::DaxSmsRecvFrame(const wxString& mobile)
    : wxFrame(nullptr, wxID_ANY, wxString::Format(_("Short messages from %s"), mobile), wxDefaultPosition,
              wxSize(360, 300)),
      m_mobile(mobile) {
    auto* panel = new wxPanel(this);
    m_transcript = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxTE_MULTILINE | wxTE_READONLY);
    auto* reply = new wxButton(panel, wxID_ANY, _("Reply"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_transcript, 1, wxEXPAND | wxALL, 4);
    sizer->Add(reply, 0, wxALIGN_RIGHT | wxALL, 4);
    panel->SetSizer(sizer);
    reply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Reply(); });
}

DaxSmsRecvFrame::~DaxSmsRecvFrame() {
    DaxSmsManager::ForgetFrame(this);
}

void DaxSmsRecvFrame::AppendSms(const ReceivedSms& sms) {
    // Of each message its first lines and characters, an unbroken run broken:
    // the text control pays by the line, the cluster and the run; the records
    // keep it whole (the history window).
    const glyphpad::ShownText shown = glyphpad::BoundShownText(sms.text, ShownLimits());
    wxString text = glyphpad::OneLineText(sms.sender, 64) + "  " + sms.time + "\n" +
                    glyphpad::BreakLongRuns(shown.text, kRunChars) + "\n";
    if (shown.IsCut()) text += "[" + glyphpad::MoreLabel(shown) + "]\n";
    m_transcript->AppendText(text);
}

wxString DaxSmsRecvFrame::GetTranscript() const {
    return m_transcript->GetValue();
}

void DaxSmsRecvFrame::Reply() {
    DaxSmsManager::SendSms(m_mobile, wxEmptyString);
}
