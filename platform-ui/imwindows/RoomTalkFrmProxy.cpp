/*
 * Carries out the talk-frame calls on the one wxFrame held by reference, which must therefore
 * outlive the proxy.
 */
#include "RoomTalkFrmProxy.h"

#include <wx/frame.h>

#include "WindowUrgency.h"

// The chat window itself is handed out, not the parent of that window.
wxWindow* RoomTalkFrmProxy::GetParent() {
    return &m_frame;
}

bool RoomTalkFrmProxy::IsMaximized() {
    return m_frame.IsMaximized();
}

bool RoomTalkFrmProxy::IsIconized() {
    return m_frame.IsIconized();
}

bool RoomTalkFrmProxy::IsActive() {
    return m_frame.IsActive();
}

void RoomTalkFrmProxy::Iconize(bool iconize) {
    m_frame.Iconize(iconize);
}

void RoomTalkFrmProxy::SetLabel(const wxString& label) {
    m_frame.SetLabel(label);
}

void RoomTalkFrmProxy::Restore() {
    m_frame.Restore();
}

void RoomTalkFrmProxy::Maximize() {
    // wxWidgets reads false here as a request to restore, so the flag is fixed.
    m_frame.Maximize(true);
}

void RoomTalkFrmProxy::FlashFrame(bool flash) {
    SetWindowUrgency(m_frame, flash);
}
