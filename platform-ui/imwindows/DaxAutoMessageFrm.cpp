/*
 * Keeps at most one current automatic-reply window, reached through s_frame, and fills it with the
 * text selected in ReplyMessageManager. Announce refreshes it and leaves the raising to the main
 * window through a queued event, or does it directly when there is no main window. The window ends
 * through Close, either from its button or from FollowStatus once replies are off.
 */
#include "DaxAutoMessageFrm.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "DaxTaskBarManager.h"
#include "ImTypes.h"
#include "PresenceManager.h"
#include "ReplyMessageManager.h"

namespace {
DaxAutoMessageFrm* s_frame = nullptr;
}

DaxAutoMessageFrm* DaxAutoMessageFrm::GetInstance() {
    if (!s_frame) s_frame = new DaxAutoMessageFrm;
    return s_frame;
}

DaxAutoMessageFrm* DaxAutoMessageFrm::Get() { return s_frame; }

DaxAutoMessageFrm::DaxAutoMessageFrm()
    : wxFrame(nullptr, wxID_ANY, _("Automatic reply"), wxDefaultPosition, wxSize(320, 160),
              wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(panel, wxID_ANY, _("While you are away, each contact's first message is answered with:")),
               0, wxALL | wxEXPAND, 8);
    m_text = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    sizer->Add(m_text, 1, wxLEFT | wxRIGHT | wxEXPAND, 16);
    auto* stop = new wxButton(panel, wxID_ANY, _("Back online"));
    sizer->Add(stop, 0, wxALL | wxALIGN_RIGHT, 8);
    panel->SetSizer(sizer);
    stop->Bind(wxEVT_BUTTON, &DaxAutoMessageFrm::OnStop, this);
    // Forgotten once closing: a later start makes a new window.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (s_frame == this) s_frame = nullptr;
        event.Skip();
    });
    ShowChosenText();
}

DaxAutoMessageFrm::~DaxAutoMessageFrm() {
    // Destruction comes after the close handler has cleared s_frame, and a new window may have
    // been made in between; the check keeps its pointer intact.
    if (s_frame == this) s_frame = nullptr;
}

void DaxAutoMessageFrm::ShowChosenText() {
    // Wrap puts line breaks into the label, so the unwrapped text is kept in m_shown and set
    // afresh before each wrap. The 32 is the 16 pixel border on both sides: a client width of 320
    // wraps at 288.
    m_shown = ReplyMessageManager::GetInstance()->GetSelectedText();
    m_text->SetLabel(m_shown);
    m_text->Wrap(GetClientSize().x - 32);
}

void DaxAutoMessageFrm::ShowOnTop() {
    DaxAutoMessageFrm* frame = GetInstance();
    frame->ShowChosenText();
    if (frame->IsIconized()) frame->Iconize(false);
    frame->Show();
    frame->Raise();
}

void DaxAutoMessageFrm::Announce() {
    // Makes the window if needed, so s_frame is set by the time it becomes the event's object.
    GetInstance()->ShowChosenText();
    wxWindow* main = DaxTaskBarManager::GetInstance()->GetMainFrame();
    if (!main) {
        ShowOnTop();
        return;
    }
    wxCommandEvent show(cltEVT_AUTOFRM_SHOW, 0);
    show.SetEventObject(s_frame);
    main->GetEventHandler()->AddPendingEvent(show);
}

void DaxAutoMessageFrm::FollowStatus() {
    // Tests s_frame directly, since GetInstance would create a window just to close it.
    if (s_frame && !ReplyMessageManager::GetInstance()->GetAutoReply()) s_frame->Close();
}

void DaxAutoMessageFrm::OnStop(wxCommandEvent&) {
    ReplyMessageManager::GetInstance()->SetAutoReply(false);
    PresenceManager::GetInstance()->SetMyPresence(PTYPE_AVAILABLE);
    Close();
}
