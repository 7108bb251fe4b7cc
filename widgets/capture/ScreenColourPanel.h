#pragma once
// The screen capture's colour panel: the current colour, a 16-colour palette
// and, for notes, the font-size box.
#include <wx/panel.h>

class wxComboBox;

/// Child of ScreenDlg shown below the tool bar while a drawing tool is active.
class ScreenColourPanel : public wxPanel {
public:
    explicit ScreenColourPanel(wxWindow* parent);

    /// Non-zero: text mode (wider, with the font-size box).
    void SetTextMode(int on);
    int GetTextMode() const { return m_textMode; }
    const wxColour& GetColour() const { return m_colour; }
    wxComboBox* GetFontSizeBox() const { return m_fontSize; }
    /// Where the palette's first swatch is (known once painted).
    wxPoint GetPaletteOrigin() const { return m_paletteOrigin; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnFontSize(wxCommandEvent& event);
    /// The colour box's left edge: beside the "A" in text mode.
    int ColourBoxLeft() const { return m_textMode ? 84 : 4; }

    wxColour m_colour{255, 0, 0};
    wxPoint m_paletteOrigin;
    wxComboBox* m_fontSize = nullptr;
    int m_textMode = -1;
};
