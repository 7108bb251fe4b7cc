#pragma once
// Posted by DaxSplitterButton after each click: whether the panes are now
// in their inverted state.
#include <wx/event.h>

class daxSplitterButtonEvent : public wxCommandEvent {
public:
    daxSplitterButtonEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    daxSplitterButtonEvent(const daxSplitterButtonEvent& other) = default;
    /// Copies the inverted mark only.
    daxSplitterButtonEvent& operator=(const daxSplitterButtonEvent& other) {
        m_inverted = other.m_inverted;
        return *this;
    }

    wxEvent* Clone() const override { return new daxSplitterButtonEvent(*this); }

    bool IsInverted() const { return m_inverted; }
    void SetInverted(bool inverted) { m_inverted = inverted; }

private:
    bool m_inverted = false;

    wxDECLARE_DYNAMIC_CLASS(daxSplitterButtonEvent);
};

wxDECLARE_EVENT(daxEVT_SPLITTERBTN_CHANGED, daxSplitterButtonEvent);
