#pragma once
// The screen capture's tip: hints, the magnifier and the cursor, selection
// and pixel texts.
#include <wx/bitmap.h>
#include <wx/panel.h>

class wxStaticBitmap;
class wxStaticText;

/// Child panel of ScreenDlg with the magnifier and the coordinate texts.
class ScreenTipPanel : public wxPanel {
public:
    explicit ScreenTipPanel(wxWindow* parent);

    void SetMagnifierBitmap(const wxBitmap& bitmap);
    wxSize GetMagnifierSize() const;
    void ShowCursorPosition(const wxPoint& point);
    void ShowSelectionRect(const wxRect& rect);
    void ShowPixelColour(const wxColour& colour);

    /// The texts as shown (the tests read them).
    wxString GetCursorText() const;
    wxString GetSizeText() const;
    wxString GetVertexText() const;
    wxString GetPixelText() const;
    wxString GetHtmlText() const;
    wxBitmap GetMagnifierBitmap() const;

private:
    void OnPaint(wxPaintEvent& event);
    /// Hands the pointer's events to the dialog in its coordinates.
    void OnMouse(wxMouseEvent& event);
    /// Sets `label` to `text` unless it shows that already (case ignored).
    static void SetIfChanged(wxStaticText* label, const wxString& text);

    wxBitmap m_background;
    wxString m_cursorPattern, m_sizePattern, m_vertexPattern, m_pixelPattern, m_htmlPattern;
    wxStaticBitmap* m_magnifier = nullptr;
    wxStaticText* m_rgb = nullptr;
    wxStaticText* m_html = nullptr;
    wxStaticText* m_vertex = nullptr;
    wxStaticText* m_size = nullptr;
    wxStaticText* m_cursor = nullptr;
};
