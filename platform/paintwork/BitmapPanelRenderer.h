#pragma once
// Paints a panel from a named panel description and turns clicks on its skin
// buttons into button-click events sent to the panel.
#include <set>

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

    /// Keeps what the skin draws from `bandTop` down (buttons, points and the
    /// background's rows) at the panel's bottom edge, however high the panel
    /// is: a panel lower than the skin's drawing keeps its bottom bar in
    /// view, a higher one keeps it at the bottom. The rows above the band are
    /// cut (lower) or their last row repeated (higher). Applied at each
    /// FitHeight.
    void FollowBottomEdge(int bandTop);
    /// Places the band for a panel `height` pixels high.
    void FitHeight(int height);
    /// How far the band stands from where the skin draws it (negative: higher up).
    int GetBandShift() const { return m_bandShift; }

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
    /// The skin's own height: its background's, else its lowest button's bottom.
    int DesignHeight() const;
    void DrawBackground(wxDC& dc, const wxSize& size) const;

    int m_bandTop = 0;  // 0: no band
    int m_bandShift = 0;
    std::map<int, wxPoint> m_designPoints;
    std::set<SkinButton*> m_bandButtons;  // the skin's buttons at or below the band's top
    SkinButton* m_hover = nullptr;
    SkinButton* m_pressed = nullptr;
};
