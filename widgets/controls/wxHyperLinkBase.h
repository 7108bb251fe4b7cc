/*
 * Splits the work between a base that stores and paints and derived classes that react. Only the
 * normal and visited setters can recolour the label, each when m_visited says its colour is the
 * current one. The hover, enabled and disabled values and the cursor are just kept for derived
 * classes to apply. Setters and getters are virtual, so a derived link can add its own reaction.
 */
#pragma once
// Base of hyperlink labels: an underlined label in its foreground colour that
// keeps the colours and cursor of its hover, normal, visited, enabled and
// disabled looks. Derived links supply the mouse behaviour.
#include <wx/control.h>
#include <wx/cursor.h>

class wxHyperLinkBase : public wxControl {
public:
    // For two-step creation: Create must follow before the control is used as a window.
    wxHyperLinkBase() = default;
    wxHyperLinkBase(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0,
                    const wxString& name = "wxHyperLinkBase");

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "wxHyperLinkBase");

    virtual wxColour GetHoverColour() const { return m_hoverColour; }
    // Stores the colour without a repaint; the base never paints with it by itself.
    virtual void SetHoverColour(wxColour colour) { m_hoverColour = colour; }
    virtual wxColour GetNormalColour() const { return m_normalColour; }
    virtual void SetNormalColour(wxColour colour);
    virtual wxColour GetVisitedColour() const { return m_visitedColour; }
    virtual void SetVisitedColour(wxColour colour);
    virtual wxCursor GetHoverCursor() const { return m_hoverCursor; }
    virtual void SetHoverCursor(wxCursor cursor) { m_hoverCursor = cursor; }
    virtual void SetEnabledColour(const wxColour& colour) { m_enabledColour = colour; }
    virtual wxColour GetEnabledColour() const { return m_enabledColour; }
    virtual void SetDisabledColour(const wxColour& colour) { m_disabledColour = colour; }
    virtual wxColour GetDisabledColour() const { return m_disabledColour; }

    /// Marks the link visited without recolouring it.
    void SetVisited(bool visited) { m_visited = visited; }
    bool GetVisited() const { return m_visited; }

    // Returns the text size measured in Create, or 0 by 0 before that.
    wxSize DoGetBestSize() const override { return wxSize(m_bestWidth, m_bestHeight); }

protected:
    void OnPaint(wxPaintEvent& event);

private:
    int m_bestWidth = 0;
    int m_bestHeight = 0;
    // Decides which of the normal and visited setters repaints at once.
    bool m_visited = false;
    wxCursor m_hoverCursor;
    wxColour m_hoverColour;
    wxColour m_normalColour;
    wxColour m_visitedColour;
    // This and the disabled colour stay invalid until set, as Create gives them no default.
    wxColour m_enabledColour;
    wxColour m_disabledColour;

    wxDECLARE_EVENT_TABLE();
};
