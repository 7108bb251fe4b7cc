#pragma once
// The 20-pixel bar over a fold page: its label over a tiled picture that
// follows the pointer; a click on it asks the book to open or close the page.
// Private to the library.
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/window.h>

class wxKespFoldItem;

/// Caption bar of one fold page.
class wxKespFoldCaption : public wxWindow {
public:
    enum FoldState { kFoldNone = 0, kFoldCollapsed = 1, kFoldExpanded = 2 };
    enum MouseState { kMouseNormal = 0, kMouseHover = 1, kMousePressed = 2 };

    explicit wxKespFoldCaption(wxKespFoldItem* page);

    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_label; }

    virtual void SetFoldState(int state);
    virtual int GetFoldState() const { return m_foldState; }

    void SetCaptionBitmap(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& pressed);
    void SetCaptionFont(const wxFont& font, const wxColour& colour);

    /// Draws the picture and label on `dc`.
    void Draw(wxDC& dc);

private:
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void SetMouseState(int state);
    const wxBitmap& BitmapFor(int mouseState) const;
    void SendClickEvent();

    wxString m_label;
    int m_foldState = kFoldNone;
    int m_mouseState = kMouseNormal;
    wxFont m_font;
    wxColour m_colour;
    wxBitmap m_normal, m_hover, m_pressed, m_current;
    wxPoint m_markerPosition;  // where a fold marker would go; kept for subclasses

    wxDECLARE_EVENT_TABLE();
};
