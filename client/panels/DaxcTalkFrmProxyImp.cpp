#include "DaxcTalkFrmProxyImp.h"

#include <gtk/gtk.h>
#include <wx/frame.h>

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
    // The window manager shows the urgency hint (a blinking task entry) until it is cleared;
    // wx can only raise it, so the hint is set on the GTK window directly.
    GtkWidget* widget = m_frame->GetHandle();
    if (widget == nullptr || !GTK_IS_WINDOW(widget)) return;
    gtk_window_set_urgency_hint(GTK_WINDOW(widget), flash ? TRUE : FALSE);
}
