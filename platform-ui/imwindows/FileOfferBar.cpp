#include "FileOfferBar.h"

#include <algorithm>
#include <utility>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "DaxChatRoom.h"
#include "FileOfferList.h"
#include "FileTransferManager.h"
#include "HiddenChars.h"
#include "PeerTextBounds.h"
#include "VisibleText.h"

namespace {
// Counted as shown, codes of hidden characters included: no file system
// takes a longer name, and a longer one would only wrap into a row taller
// than the list. Beyond it the name is shown cut, and says so.
constexpr size_t kMaxShownNameChars = 512;

/// A peer's text as shown: hidden characters as codes, cut past the cap,
/// long clusters folded (a cluster is measured whole at every wrap).
wxString Shown(const wxString& text) {
    bool cut = false;
    const wxString shown = glyphpad::ShapeableText(chatkernel::ShowHiddenChars(text, kMaxShownNameChars, &cut));
    if (!cut) return shown;
    return shown + wxString::FromUTF8("…") + _(" (cut short)");
}

}  // namespace

wxString FileOfferBar::FileLineOf(const Dax_xml_StreamInitiation& offer) {
    // A link tells no size.
    const wxString size = offer.GetFileSize() < 0
                              ? _("size unknown")
                              : wxFileName::GetHumanReadableSize(wxULongLong(offer.GetFileSize().GetValue()));
    return wxString::Format(_("\"%s\" (%s)"), Shown(offer.GetFileName()), size);
}

wxString FileOfferBar::TextOf(const Dax_xml_StreamInitiation& offer) {
    return wxString::Format(_("%s offers the file %s."), Shown(offer.GetFrom()), FileLineOf(offer));
}

FileOfferBar::FileOfferBar(wxWindow* list, DaxChatRoom* room, const Dax_xml_StreamInitiation& offer)
    : wxPanel(list, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "fileoffer"),
      m_room(room),
      m_offer(offer) {
    const wxString from = Shown(offer.GetFrom());  // a resource may be as long and odd as a name
    m_fileLine = FileLineOf(offer);
    m_text = TextOf(offer);

    m_fromLine = wxString::Format(_("%s offers a file:"), from);
    m_fromLabel = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    m_fromLabel->SetLabelText(m_fromLine);
    m_fileLabel = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    m_fileLabel->SetLabelText(m_fileLine);
    auto* accept = new wxButton(this, wxID_YES, _("Accept"));
    auto* decline = new wxButton(this, wxID_NO, _("Decline"));
    // Sender over the file, the buttons beside them: a row as low as two lines.
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_fromLabel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 2);
    column->Add(m_fileLabel, 0, wxEXPAND | wxLEFT | wxRIGHT, 2);
    m_buttons = new wxBoxSizer(wxHORIZONTAL);
    m_buttons->Add(accept, 0, wxALL, 2);
    m_buttons->Add(decline, 0, wxALL, 2);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(column, 1, wxEXPAND);
    // At the row's top, where the list scrolls a row into view: a name
    // wrapped into many lines never pushes them out of it.
    row->Add(m_buttons, 0, wxALIGN_TOP);
    SetSizer(row);
    accept->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(true); });
    decline->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(false); });
}

void FileOfferBar::Wrap(int width) {
    width = std::max(1, width - m_buttons->GetMinSize().x - 8);  // beside the buttons
    for (auto [label, line] : {std::make_pair(m_fromLabel, &m_fromLine), std::make_pair(m_fileLabel, &m_fileLine)}) {
        label->SetLabelText(WrapAnywhere(*label, *line, width));
        label->InvalidateBestSize();
        label->SetMinSize(label->GetBestSize());
    }
    InvalidateBestSize();
}

FileOfferBar* FileOfferBar::Find(DaxChatRoom* room, const wxString& sid) {
    FileOfferList* list = FileOfferList::Find(room);
    if (!list) return nullptr;
    for (FileOfferBar* row : list->GetRows())
        if (row->m_offer.GetSid() == sid) return row;
    return nullptr;
}

void FileOfferBar::Answer(bool accept) {
    if (IsBeingDeleted()) return;
    if (m_answered) {
        const std::function<void()> answered = std::move(m_answered);
        m_answered = nullptr;
        answered();
    }
    // The file must fit before the sender is told to send it.
    wxString refusal;
    if (accept && !FileTransferManager::GetInstance()->CanReceive(m_offer, &refusal)) {
        chatkernel::DeclineFileOffer(m_offer, "forbidden", refusal);  // the sender learns why
        m_room->AppendOwnNotice(wxString::Format(_("The file \"%s\" cannot be received: %s."),
                                                 Shown(m_offer.GetFileName()), refusal));
    } else {
        chatkernel::AnswerFileOffer(m_offer, accept);
        if (accept) FileTransferManager::GetInstance()->AcceptFile(m_offer);
        m_room->AppendOwnNotice(wxString::Format(accept ? _("You accepted the file \"%s\".")
                                                        : _("You declined the file \"%s\"."),
                                                 Shown(m_offer.GetFileName())));
    }
    if (auto* list = dynamic_cast<FileOfferList*>(GetParent())) list->Remove(this);
}
