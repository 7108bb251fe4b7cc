/*
 * A read-only text window that registers itself by id while it exists, so GetFrame can find it. A
 * window with an empty id is shown but not registered.
 */
#include "MsgRecvFrame.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

std::map<wxString, MsgRecvFrame*> MsgRecvFrame::s_frames;

MsgRecvFrame::MsgRecvFrame(const wxString& id, const wxString& title, const wxString& text)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(380, 280)), m_id(id) {
    auto* body = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(body, 1, wxEXPAND);
    SetSizer(sizer);
    if (!m_id.empty()) s_frames[m_id] = this;
}

MsgRecvFrame::~MsgRecvFrame() {
    const auto it = s_frames.find(m_id);
    // A second window with the same id takes over the entry, so the older one must not remove it
    // when it goes.
    if (it != s_frames.end() && it->second == this) s_frames.erase(it);
}

MsgRecvFrame* MsgRecvFrame::GetFrame(const wxString& id) {
    const auto it = s_frames.find(id);
    return it == s_frames.end() ? nullptr : it->second;
}
