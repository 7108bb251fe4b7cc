/*
 * Draws the current colour and the palette, and hands a picked colour or font size to the
 * ScreenDlg that is its parent. Text mode shifts everything right to make room for the "A" and the
 * size box, so painting and hit testing share m_paletteOrigin, which must follow each change of
 * mode.
 */
#include "ScreenColourPanel.h"

#include <wx/combobox.h>
#include <wx/dcclient.h>

#include "ScreenDlg.h"
#include "ScreenGeometry.h"

ScreenColourPanel::ScreenColourPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(232, 35), wxTAB_TRAVERSAL | wxNO_BORDER) {
    SetCursor(wxCursor(wxCURSOR_ARROW));
    const wxString sizes[] = {"9", "10", "11", "12", "13", "14", "15"};
    m_fontSize = new wxComboBox(this, 2001, "9", wxPoint(34, 6), wxSize(46, 20), 7, sizes, wxCB_READONLY);
    m_paletteOrigin = wxPoint(ColourBoxLeft() + 31, 4);
    Bind(wxEVT_PAINT, &ScreenColourPanel::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &ScreenColourPanel::OnLeftDown, this);
    Bind(wxEVT_COMBOBOX, &ScreenColourPanel::OnFontSize, this, 2001);
    Bind(wxEVT_TEXT_ENTER, &ScreenColourPanel::OnFontSize, this, 2001);
    // m_textMode starts at -1, so this first call is sure to take effect; the second leaves the
    // panel narrow with the size box hidden.
    SetTextMode(1);
    SetTextMode(0);
}

void ScreenColourPanel::SetTextMode(int on) {
    // Any non-zero value becomes 1, so asking for 5 while in text mode changes nothing and
    // repaints nothing.
    const int mode = on ? 1 : 0;
    if (mode == m_textMode) return;
    m_textMode = mode;
    SetSize(wxSize(mode ? 232 : 152, 35));
    m_fontSize->Show(mode != 0);
    // Must come after m_textMode is set, as ColourBoxLeft reads it: x is 84 + 31 = 115 in text
    // mode and 4 + 31 = 35 otherwise.
    m_paletteOrigin = wxPoint(ColourBoxLeft() + 31, 4);
    Refresh();
}

void ScreenColourPanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetPen(wxPen(wxColour(126, 144, 164), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(wxColour(215, 249, 248)));
    dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
    if (m_textMode) {
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        wxFont font = GetFont();
        font.SetFaceName("Times New Roman");  // falls back to the stock face where missing
        font.SetPointSize(20);
        font.SetWeight(wxFONTWEIGHT_BOLD);
        dc.SetFont(font);
        dc.SetTextForeground(wxColour(131, 163, 201));
        dc.DrawText("A", 5, 3);
    }
    const int x = ColourBoxLeft();
    const wxPen outline(wxColour(17, 126, 43), 1, wxPENSTYLE_SOLID);
    dc.SetPen(outline);
    dc.SetBrush(wxBrush(m_colour));
    dc.DrawRectangle(x, 4, 26, 26);
    m_paletteOrigin = wxPoint(x + 31, 4);
    for (int i = 0; i < 16; ++i) {
        dc.SetBrush(wxBrush(screencapture::PaletteColour(i)));
        // Two rows of eight 12-pixel swatches, 14 apart. Swatch 10 is in column 2 of row 1, 28
        // right of and 14 below the origin.
        dc.DrawRectangle(m_paletteOrigin.x + 14 * (i % 8), m_paletteOrigin.y + 14 * (i / 8), 12, 12);
    }
}

void ScreenColourPanel::OnLeftDown(wxMouseEvent& event) {
    const int cell = screencapture::PaletteCell(event.GetPosition(), m_paletteOrigin);
    // A negative cell means the press hit no swatch, and the colour stays.
    if (cell < 0) return;
    m_colour = screencapture::PaletteColour(cell);
    Refresh();
    if (auto* dialog = dynamic_cast<ScreenDlg*>(GetParent())) dialog->SetCurrentColor(m_colour);
}

void ScreenColourPanel::OnFontSize(wxCommandEvent&) {
    long size = 0;
    if (!m_fontSize->GetValue().ToLong(&size)) return;
    if (auto* dialog = dynamic_cast<ScreenDlg*>(GetParent())) dialog->SetCurrentFontSize(static_cast<int>(size));
}
