#include "FileOfferBar.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "DaxChatRoom.h"
#include "FileTransferManager.h"

namespace {
/// The chat window's content panel (its only child panel).
wxPanel* ContentOf(DaxChatRoom* room) {
    for (wxWindow* child : room->GetChildren())
        if (auto* panel = dynamic_cast<wxPanel*>(child)) return panel;
    return nullptr;
}
}  // namespace

FileOfferBar::FileOfferBar(DaxChatRoom* room, const Dax_xml_StreamInitiation& offer)
    : wxPanel(ContentOf(room), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "fileoffer"),
      m_room(room),
      m_offer(offer) {
    const wxString from = offer.GetFrom().BeforeFirst('/');
    if (offer.GetFileSize() < 0)  // a link that told no size
        m_text = wxString::Format(_("%s offers the file \"%s\"."), from, offer.GetFileName());
    else
        m_text = wxString::Format(_("%s offers the file \"%s\" (%s)."), from, offer.GetFileName(),
                                  wxFileName::GetHumanReadableSize(wxULongLong(offer.GetFileSize().GetValue())));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, m_text), 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    auto* accept = new wxButton(this, wxID_YES, _("Accept"));
    auto* decline = new wxButton(this, wxID_NO, _("Decline"));
    row->Add(accept, 0, wxALL, 2);
    row->Add(decline, 0, wxALL, 2);
    SetSizer(row);
    accept->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(true); });
    decline->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(false); });
    if (wxSizer* sizer = GetParent()->GetSizer()) {
        // Above the input box: after the transcript.
        sizer->Insert(1, this, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
        GetParent()->Layout();
    }
}

FileOfferBar* FileOfferBar::Find(DaxChatRoom* room, const wxString& sid) {
    wxPanel* content = room ? ContentOf(room) : nullptr;
    if (!content) return nullptr;
    for (wxWindow* child : content->GetChildren())
        if (auto* bar = dynamic_cast<FileOfferBar*>(child); bar && !bar->IsBeingDeleted() && bar->m_offer.GetSid() == sid)
            return bar;
    return nullptr;
}

void FileOfferBar::Answer(bool accept) {
    if (IsBeingDeleted()) return;
    // The file must fit before the sender is told to send it.
    wxString refusal;
    if (accept && !FileTransferManager::GetInstance()->CanReceive(m_offer, &refusal)) {
        chatkernel::AnswerFileOffer(m_offer, false);
        m_room->AppendOwnNotice(
            wxString::Format(_("The file \"%s\" cannot be received: %s."), m_offer.GetFileName(), refusal));
    } else {
        chatkernel::AnswerFileOffer(m_offer, accept);
        if (accept) FileTransferManager::GetInstance()->AcceptFile(m_offer);
        m_room->AppendOwnNotice(wxString::Format(
            accept ? _("You accepted the file \"%s\".") : _("You declined the file \"%s\"."), m_offer.GetFileName()));
    }
    wxWindow* parent = GetParent();
    if (wxSizer* sizer = parent->GetSizer()) sizer->Detach(this);
    Destroy();
    parent->Layout();
}
