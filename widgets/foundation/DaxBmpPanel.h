#pragma once
// The crop view of the avatar picker: a picture centred on a white view under
// a red selection with eight handles, which keeps the avatar's ratio.
#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/panel.h>

class wxStaticBitmap;

class DaxBmpPanel : public wxPanel {
public:
    DaxBmpPanel(wxStaticBitmap* preview, wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    /// Shows `image` centred (scaled down when it is larger than the view)
    /// and selects all of it. An invalid image changes nothing.
    void LoadImage(const wxImage& image);
    /// The width-to-height ratio kept while resizing (each at least 1).
    void SetScale(int width, int height);

    // --- the geometry, free of windows ---
    /// The rectangle spanned by two corners, both included.
    static wxRect SpanRect(const wxPoint& a, const wxPoint& b);
    /// The handle zone (0 none, 1..8 handles, 9 inside) of a point for a selection.
    static int HitZone(const wxRect& selection, const wxPoint& point);
    /// The point kept fixed while the handle of `zone` is dragged.
    static wxPoint AnchorOf(int zone, const wxPoint& topLeft, const wxPoint& bottomRight);
    /// The corners after dragging handle `zone` (1..8) to `pointer`, keeping
    /// the standard ratio within a picture of `picture` size.
    static void ResizeFromAnchor(int zone, const wxPoint& anchor, const wxPoint& pointer, const wxSize& standard,
                                 const wxSize& picture, wxPoint* topLeft, wxPoint* bottomRight);
    /// `rect` moved (not resized) so that it lies within `bounds`, lower limits first.
    static wxRect KeepInside(const wxRect& rect, const wxRect& bounds);
    /// The picture's place in a view: centred, fraction dropped toward zero.
    static wxRect PictureBounds(const wxSize& view, const wxSize& picture);
    /// The size a picture takes in a view: its own, or scaled down to fit.
    static wxSize FitInView(const wxSize& picture, const wxSize& view);

    bool HasSelection() const { return m_hasSelection; }
    wxPoint GetTopLeft() const { return m_topLeft; }
    wxPoint GetBottomRight() const { return m_bottomRight; }
    wxRect GetSelection() const { return SpanRect(m_topLeft, m_bottomRight); }
    wxRect GetPictureBounds() const { return wxRect(m_left, m_top, m_right - m_left, m_bottom - m_top); }
    wxSize GetStandardSize() const { return wxSize(m_stdWidth, m_stdHeight); }
    const wxBitmap& GetWorkingBitmap() const { return m_working; }
    /// The selected part of the canvas at the preview's size; empty when it
    /// reaches outside the canvas.
    wxBitmap GetSelectedBitmap();

    virtual void OnRightUp(wxMouseEvent&) {}
    virtual void OnLeftUp(wxMouseEvent& event);
    virtual void OnLeftDown(wxMouseEvent& event);

protected:
    void OnMouseMove(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

private:
    int GetHitZone(const wxPoint& point) const { return HitZone(GetSelection(), point); }
    void SetZoneCursor(int zone);
    void DrawSelection(wxDC& dc, const wxRect& rect);
    void RedrawWorking();
    void UpdatePreview();

    bool m_hasSelection = false;
    bool m_dragging = false;
    int m_selWidth = 0, m_selHeight = 0;
    wxPoint m_press;
    wxPoint m_anchor;
    wxPoint m_dragOffset;
    wxPoint m_topLeft, m_bottomRight;
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    wxBitmap m_canvas;
    wxBitmap m_working;
    wxBitmap m_picture;
    wxCursor m_defaultCursor;
    wxStaticBitmap* m_preview;  // the dialog's, not owned
    int m_zone = 0;
    int m_stdWidth = 1, m_stdHeight = 1;

    wxDECLARE_CLASS(DaxBmpPanel);
};
