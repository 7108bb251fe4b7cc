/*
 * Forwards the chat windows' state queries and commands to a wrapped frame, while GetParent
 * returns a separately stored window.
 */
#include "DaxcTalkFrmProxyImp.h"

#include <wx/frame.h>

#include "WindowUrgency.h"

// Neither pointer is owned. The frame must not be null and must outlive this proxy and its copies,
// because the methods use it unchecked.
DaxcTalkFrmProxyImp::DaxcTalkFrmProxyImp(wxWindow* parent, wxFrame* frame) : m_parent(parent), m_frame(frame) {}

wxWindow* DaxcTalkFrmProxyImp::GetParent() {
    return m_parent;
}

bool DaxcTalkFrmProxyImp::IsMaximized() {
    return m_frame->IsMaximized();
}

bool DaxcTalkFrmProxyImp::IsIconized() {
    return m_frame->IsIconized();
}

bool DaxcTalkFrmProxyImp::IsActive() {
    return m_frame->IsActive();
}

void DaxcTalkFrmProxyImp::Iconize(bool iconize) {
    m_frame->Iconize(iconize);
}

void DaxcTalkFrmProxyImp::SetLabel(const wxString& label) {
    m_frame->SetLabel(label);
}

void DaxcTalkFrmProxyImp::Restore() {
    m_frame->Restore();
}

void DaxcTalkFrmProxyImp::Maximize() {
    m_frame->Maximize(true);
}

void DaxcTalkFrmProxyImp::FlashFrame(bool flash) {
    SetWindowUrgency(*m_frame, flash);
}
