#pragma once
// The fold book's own command event: a page was expanded or collapsed, or a
// caption was clicked. It reaches the book and then the book's parent.
#include <wx/event.h>

#include "kespFoldDefs.h"

/// Reports a change of a fold page; the event object is the page.
class KESPFOLD_API wxKespFoldEvent : public wxCommandEvent {
public:
    explicit wxKespFoldEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    wxKespFoldEvent(const wxKespFoldEvent& other) = default;
    wxKespFoldEvent& operator=(const wxKespFoldEvent& other) = default;
    ~wxKespFoldEvent() override;

    wxEvent* Clone() const override { return new wxKespFoldEvent(*this); }

    bool IsCollapsed() const { return m_collapsed; }
    void SetCollapsed(bool value) { m_collapsed = value; }
    bool IsExpand() const { return m_expanded; }
    void SetExpand(bool value) { m_expanded = value; }
    bool IsAddFold() const { return m_addFold; }
    void SetAddFold(bool value) { m_addFold = value; }
    bool IsDeleteFold() const { return m_deleteFold; }
    void SetDeleteFold(bool value) { m_deleteFold = value; }
    bool IsCaptionClicked() const { return m_captionClicked; }
    void SetCaptionClicked(bool value) { m_captionClicked = value; }

private:
    bool m_collapsed = false;
    bool m_expanded = false;
    bool m_addFold = false;
    bool m_deleteFold = false;
    bool m_reserved[3] = {false, false, false};  // kept for the event's layout; nothing uses them
    bool m_captionClicked = false;

    wxDECLARE_DYNAMIC_CLASS(wxKespFoldEvent);
};

wxDECLARE_EXPORTED_EVENT(KESPFOLD_API, wxEVT_KESPFOLD_EVENT, wxKespFoldEvent);

typedef void (wxEvtHandler::*wxKespFoldEventFunction)(wxKespFoldEvent&);
#define wxKespFoldEventHandler(func) wxEVENT_HANDLER_CAST(wxKespFoldEventFunction, func)
/// Event-table entry for fold events from the window with this id.
#define EVT_KESPFOLD(id, func) wx__DECLARE_EVT1(wxEVT_KESPFOLD_EVENT, id, wxKespFoldEventHandler(func))
