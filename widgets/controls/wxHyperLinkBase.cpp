/*
 * Creates, measures and paints an underlined text label. Create sets the colours and stores the
 * text size that DoGetBestSize reports. Painting uses only the foreground colour, so a colour
 * setter has to change that to be seen.
 */
#include "wxHyperLinkBase.h"

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(wxHyperLinkBase, wxControl)
    EVT_PAINT(wxHyperLinkBase::OnPaint)
wxEND_EVENT_TABLE()

wxHyperLinkBase::wxHyperLinkBase(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                 const wxSize& size, long style, const wxString& name) {
    Create(parent, id, label, pos, size, style, name);
}

bool wxHyperLinkBase::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name) {
    // On failure nothing below runs, as it needs an existing window.
    if (!wxControl::Create(parent, id, pos, size, style | wxNO_BORDER, wxDefaultValidator, name)) return false;
    SetLabel(label);
    m_visited = false;
    m_hoverCursor = wxCursor(wxCURSOR_HAND);
    m_hoverColour = wxColour("RED");
    m_normalColour = wxColour("BLUE");
    m_visitedColour = wxColour("PURPLE");
    SetForegroundColour(m_normalColour);
    // The font is underlined before measuring, so the stored size belongs to the text as it is
    // painted.
    SetFont(GetFont().Underlined());
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    dc.GetTextExtent(GetLabel(), &m_bestWidth, &m_bestHeight);
    SetInitialSize(wxSize(m_bestWidth, m_bestHeight));
    return true;
}

void wxHyperLinkBase::SetNormalColour(wxColour colour) {
    m_normalColour = colour;
    // A visited link keeps its present colour; the new one is only stored. SetVisitedColour
    // mirrors this for links not yet visited.
    if (!m_visited) {
        SetForegroundColour(m_normalColour);
        Refresh(true);
    }
}

void wxHyperLinkBase::SetVisitedColour(wxColour colour) {
    m_visitedColour = colour;
    if (m_visited) {
        SetForegroundColour(m_visitedColour);
        Refresh(true);
    }
}

void wxHyperLinkBase::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(GetLabel(), 0, 0);
}
