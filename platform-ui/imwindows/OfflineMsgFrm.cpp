/*
 * Keeps one list of offline messages, created on first use, and moves its lines into a new
 * read-only window on request.
 */
#include "OfflineMsgFrm.h"

#include <memory>

#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {
std::unique_ptr<OfflineMsgFrm> s_offline;
}

OfflineMsgFrm* OfflineMsgFrm::Get() {
    if (!s_offline) s_offline.reset(new OfflineMsgFrm);
    return s_offline.get();
}

void OfflineMsgFrm::ShowOfflineMsg() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, _("Offline messages"), wxDefaultPosition, wxSize(420, 320));
    // Escape 0 stops wxJoin putting a backslash before line breaks inside a message.
    auto* text = new wxTextCtrl(frame, wxID_ANY, wxJoin(m_lines, '\n', 0), wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    // The window holds its own joined text, so it outlasts this.
    m_lines.clear();
}
