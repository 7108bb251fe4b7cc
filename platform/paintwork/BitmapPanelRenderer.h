#pragma once
// Paints a panel from a named panel description and turns clicks on its skin
// buttons into button-click events sent to the panel.
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/string.h>

#include "SkinRendererBase.h"

class wxDC;
class wxWindow;
class wxMouseEvent;
class wxPaintEvent;
class wxEraseEvent;
class wxMouseCaptureLostEvent;

class BitmapPanelRenderer : public SkinRendererBase {
public:
    BitmapPanelRenderer() = default;
    ~BitmapPanelRenderer() override = default;

    /// Takes over painting and mouse handling of `panel` from the panel skin
    /// `name` of the loaded skin configuration. The mode is kept for callers'
    /// sake. False when the skin has no such panel (the panel is still painted
    /// with the window background).
    bool SetWindow(wxWindow* panel, const wxString& name, int mode);
    wxWindow* GetWindow() const { return m_window; }

    /// Draws the whole panel (background, then each shown button) on `dc`, `size` large.
    void Render(wxDC& dc, const wxSize& size) const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnErase(wxEraseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void SetHover(SkinButton* button);

    wxWindow* m_window = nullptr;  // the panel; its parent owns it
    wxColour m_colour;
    wxBitmap m_background;
    bool m_stretch = false;
    wxColour m_headerColour;
    int m_headerHeight = 0;
    SkinButton* m_hover = nullptr;
    SkinButton* m_pressed = nullptr;
};
