/*
 * Keeps one chat-room window and fills it with a greeting and two web pages. The static pointer
 * finds the living window; GetInstance makes one when it is null, while Find leaves it null. Both
 * page loaders go through Load, which checks the address before it remembers or opens it. Nothing
 * here shows the window: the caller does that after setting the user and the pages.
 */
#include "SubjectTalkFrame.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "DaxWindowManager.h"
#include "WebUrlChecker.h"
#include "wxIEPanel.h"

namespace {
// Does not own the window: wx deletes the frame, and the close handler and the destructor reset
// this pointer.
SubjectTalkFrame* s_subjectTalkFrame = nullptr;
}  // namespace

SubjectTalkFrame* SubjectTalkFrame::GetInstance() {
    if (!s_subjectTalkFrame) s_subjectTalkFrame = new SubjectTalkFrame;
    return s_subjectTalkFrame;
}

SubjectTalkFrame* SubjectTalkFrame::Find() { return s_subjectTalkFrame; }

SubjectTalkFrame::SubjectTalkFrame()
    : wxFrame(nullptr, wxID_ANY, _("Subject Chat Room"), wxDefaultPosition, wxSize(560, 600),
              wxDEFAULT_FRAME_STYLE) {
    m_header = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_seatPage = new wxIEPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 160), wxBORDER_NONE, "subjectseat");
    m_welcomePage = new wxIEPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "subjectwelcome");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_header, 0, wxEXPAND | wxALL, 6);
    sizer->Add(m_seatPage, 0, wxEXPAND);
    sizer->Add(m_welcomePage, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A request before the delayed deletion gets a new window, not this one.
        if (s_subjectTalkFrame == this) s_subjectTalkFrame = nullptr;
        event.Skip();
    });
    DaxWindowManager::Get()->Register(this);
}

SubjectTalkFrame::~SubjectTalkFrame() {
    // After a close, the pointer may already name a newer window while this one still waits for
    // deletion, so it is cleared only if it is still this one. A frame destroyed without a close
    // event is covered here too.
    if (s_subjectTalkFrame == this) s_subjectTalkFrame = nullptr;
}

void SubjectTalkFrame::SetUser(const wxString& user, const wxString& nick) {
    m_user = user;
    m_nick = nick;
    m_header->SetLabelText(GetHeaderText());
    Layout();
}

wxString SubjectTalkFrame::GetHeaderText() const {
    const wxString shown = m_nick.empty() ? m_user : m_nick;
    return shown.empty() ? wxString() : wxString::Format(_("Welcome, %s"), shown);
}

// `kept` is the member that remembers this page's address. A refused address leaves both it and
// the page as they were, so the getters still give the last accepted address.
bool SubjectTalkFrame::Load(wxIEPanel* page, wxString& kept, const wxString& address) {
    if (!WebUrlChecker::IsWebAddress(address)) {
        wxLogWarning("subject chat room: a page that is no web address was not loaded");
        return false;
    }
    kept = address;
    page->OnNavigate(address);
    return true;
}

bool SubjectTalkFrame::LoadSeatHead(const wxString& address) { return Load(m_seatPage, m_seatHead, address); }

bool SubjectTalkFrame::LoadWelcome(const wxString& address) { return Load(m_welcomePage, m_welcome, address); }
