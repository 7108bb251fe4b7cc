#pragma once
// The push button of skinned windows: one picture per state, cut to the shape
// of its picture, with its label centred over it.
#include <array>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/colour.h>
#include <wx/control.h>
#include <wx/image.h>
#include <wx/region.h>

/// The pixels of `image` whose colour is not `transColour` (exact match), with
/// the picture centred in `rect`; pixels left of or above (0, 0) are left out.
/// Works on any image (palette pictures included, since wxImage is RGB); an
/// invalid image gives an empty region, an invalid colour the image's rectangle.
wxRegion CreateRgnFromBitmap(const wxImage& image, const wxColour& transColour, const wxRect& rect);
/// The same for a bitmap.
wxRegion CreateRgnFromBitmap(const wxBitmap& bitmap, const wxColour& transColour, const wxRect& rect);

class QBitmapButton : public wxControl {
public:
    /// The five pictures a button keeps; the order is also the cache index.
    enum State { StateNormal = 0, StateSelected, StateFocus, StateDisabled, StateHover, StateCount };

    QBitmapButton();
    QBitmapButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxBU_AUTODRAW, const wxValidator& validator = wxDefaultValidator,
                  const wxString& name = wxASCII_STR(wxButtonNameStr));
    ~QBitmapButton() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxBU_AUTODRAW, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = wxASCII_STR(wxButtonNameStr));

    void SetBitmapLabel(const wxBitmap& bitmap) { SetStateBitmap(StateNormal, bitmap); }
    void SetBitmapNormal(const wxBitmap& bitmap) { SetStateBitmap(StateNormal, bitmap); }
    void SetBitmapSelected(const wxBitmap& bitmap) { SetStateBitmap(StateSelected, bitmap); }
    void SetBitmapPressed(const wxBitmap& bitmap) { SetStateBitmap(StateSelected, bitmap); }
    void SetBitmapFocus(const wxBitmap& bitmap) { SetStateBitmap(StateFocus, bitmap); }
    void SetBitmapDisabled(const wxBitmap& bitmap) { SetStateBitmap(StateDisabled, bitmap); }
    void SetBitmapHover(const wxBitmap& bitmap) { SetStateBitmap(StateHover, bitmap); }

    void SetBitmapLabel(const wxBitmap& bitmap, const wxColour& trans) { SetStateBitmap(StateNormal, bitmap, trans); }
    void SetBitmapNormal(const wxBitmap& bitmap, const wxColour& trans) { SetStateBitmap(StateNormal, bitmap, trans); }
    void SetBitmapSelected(const wxBitmap& bitmap, const wxColour& trans) { SetStateBitmap(StateSelected, bitmap, trans); }
    void SetBitmapPressed(const wxBitmap& bitmap, const wxColour& trans) { SetStateBitmap(StateSelected, bitmap, trans); }
    void SetBitmapFocus(const wxBitmap& bitmap, const wxColour& trans) { SetStateBitmap(StateFocus, bitmap, trans); }
    void SetBitmapDisabled(const wxBitmap& bitmap, const wxColour& trans) { SetStateBitmap(StateDisabled, bitmap, trans); }
    void SetBitmapHover(const wxBitmap& bitmap, const wxColour& trans) { SetStateBitmap(StateHover, bitmap, trans); }

    wxBitmap GetBitmapLabel() const { return m_bitmaps[StateNormal]; }
    wxBitmap GetBitmapPressed() const { return m_bitmaps[StateSelected]; }
    wxBitmap GetBitmapFocus() const { return m_bitmaps[StateFocus]; }
    wxBitmap GetBitmapDisabled() const { return m_bitmaps[StateDisabled]; }
    wxBitmap GetBitmapHover() const { return m_bitmaps[StateHover]; }
    wxBitmap GetStateBitmap(State state) const { return m_bitmaps[state]; }
    wxColour GetStateTransColour(State state) const { return m_transColours[state]; }

    /// Sets the transparent colour of all five states and reshapes the button
    /// from the normal picture when there is one. Does not repaint.
    void SetTransColour(wxColour colour);
    void SetEraseBk(bool erase) { m_eraseBk = erase; }

    /// Makes this the default button of its top-level window: Enter pressed
    /// anywhere in that window (outside a control that takes Enter) clicks it.
    wxWindow* SetDefault();
    bool IsDefault() const;

    /// The state whose picture the next paint shows (after the fallback to the
    /// normal picture, which reports StateNormal).
    State GetDrawState() const;
    /// The button's current shape in client coordinates: the opaque pixels of
    /// the shown picture, or the whole client area.
    wxRegion GetShape() const { return m_shape; }
    /// True when a point (client coordinates) lies on the button's shape.
    bool IsOnShape(const wxPoint& pt) const;

    /// Sends the button's click event as a mouse click or a key would.
    void Click();

    bool Enable(bool enable = true) override;
    bool AcceptsFocus() const override { return IsEnabled(); }
    bool HasTransparentBackground() override { return true; }

protected:
    /// Clears the erase-background switch; both constructors call it.
    virtual void Init();
    /// Called after a picture changed: repaints the whole button.
    virtual void OnSetBitmap();
    /// Reshapes the button from a picture and a transparent colour; false (and
    /// no change) while the client area is empty.
    bool SetWindowRgnByBitmap(const wxBitmap& bitmap, wxColour colour);
    wxSize DoGetBestSize() const override;

    void OnEraseBk(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouseEvent(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

private:
    struct RegionCache {
        bool valid = false;
        wxColour colour;
        wxSize size;
        wxRegion region;
    };

    void SetStateBitmap(State state, const wxBitmap& bitmap);
    void SetStateBitmap(State state, const wxBitmap& bitmap, const wxColour& trans);
    /// The region of a state's picture for the current client size, cached.
    const wxRegion& StateRegion(State state);
    void ReleasePress();

    std::array<wxBitmap, StateCount> m_bitmaps;
    std::array<wxColour, StateCount> m_transColours;
    std::array<RegionCache, StateCount> m_regions;
    wxRegion m_shape;
    bool m_eraseBk = false;
    bool m_hover = false;      // pointer over the shape
    bool m_pressed = false;    // left button went down on the shape
    bool m_pressInside = false;

    wxDECLARE_DYNAMIC_CLASS(QBitmapButton);
    wxDECLARE_EVENT_TABLE();
};
