/*
 * Paints a label itself, without a background, and optionally resizes the window to fit it. Draw
 * does both jobs and is reached from the paint and the erase handler, so with auto-size on, the
 * size is corrected while drawing.
 */
#include "DaxStaticText.h"

#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(DaxStaticText, wxControl);

wxBEGIN_EVENT_TABLE(DaxStaticText, wxControl)
    EVT_SIZE(DaxStaticText::OnSize)
    EVT_PAINT(DaxStaticText::OnPaint)
    EVT_ERASE_BACKGROUND(DaxStaticText::OnEraseBackground)
wxEND_EVENT_TABLE()

DaxStaticText::DaxStaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name) {
    Create(parent, id, label, pos, size, style, name);
}

bool DaxStaticText::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, long style, const wxString&) {
    // Set before the native window is created, as the toolkit requires for transparent
    // backgrounds.
    SetBackgroundStyle(wxBG_STYLE_TRANSPARENT);
    if (!wxControl::Create(parent, id, pos, size, style, wxDefaultValidator, wxASCII_STR(wxControlNameStr)))
        return false;
    SetLabel(label);
    return true;
}

void DaxStaticText::SetLabel(const wxString& label) {
    wxControl::SetLabel(label);
}

void DaxStaticText::SetFontColour(const wxColour& colour) {
    m_fontColour = colour;
    Refresh(true);
}

void DaxStaticText::Draw(wxDC& dc) {
    dc.SetFont(GetFont());
    if (m_fontColour.IsOk()) dc.SetTextForeground(m_fontColour);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (m_autoSize) {
        const int tw = dc.GetTextExtent(GetLabel()).x;
        const wxSize wanted(tw + 4, dc.GetCharHeight() + 6);
        // A text 50 wide in a font 15 high gives 54 by 21. Resizing only on a difference matters:
        // each size change asks for another repaint, so the two would otherwise keep triggering
        // each other.
        if (GetSize() != wanted) SetSize(wxRect(GetPosition(), wanted));
    }
    dc.DrawText(GetLabel(), 0, 0);
}

void DaxStaticText::OnSize(wxSizeEvent&) {
    Refresh(true);
}

void DaxStaticText::OnPaint(wxPaintEvent& event) {
    {
        // The DC is destroyed at the end of this block, before the event goes on to other
        // handlers.
        wxPaintDC dc(this);
        Draw(dc);
    }
    event.Skip();
}

void DaxStaticText::OnEraseBackground(wxEraseEvent& event) {
    if (wxDC* dc = event.GetDC()) Draw(*dc);
}
