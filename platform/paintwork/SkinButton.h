#pragma once
// A button drawn by a skinned panel: not a window of its own, but an area of
// the panel with five looks (normal, hover, pressed, selected, disabled).
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "SkinConfig.h"

class wxDC;
class wxWindow;

class SkinButton {
public:
    explicit SkinButton(const talvix::paint::ButtonDesc& desc);

    int GetId() const { return m_id; }
    wxRect GetRect() const { return m_rect; }
    /// The rectangle in a panel of `panelSize`; buttons are placed absolutely, so the size does not change it.
    wxRect GetRect(const wxSize& panelSize) const { return m_rect; }
    void SetRect(const wxRect& rect);

    void SetSelect(bool selected, bool redraw);
    bool GetSelect() const { return m_selected; }
    bool IsSelected() const { return m_selected; }
    void Enable(bool enable = true);
    bool IsEnabled() const { return m_enabled; }
    void Show(bool show = true);
    bool IsShown() const { return m_shown; }
    void SetText(const wxString& text);
    wxString GetText() const { return m_text; }
    /// Replaces the picture of one state.
    void SetBitmap(talvix::paint::ButtonState state, const wxBitmap& bitmap);
    const wxBitmap& GetBitmap(talvix::paint::ButtonState state) const { return m_bitmaps[state]; }

    /// The state whose look is drawn now.
    talvix::paint::ButtonState GetDrawState() const;
    void Draw(wxDC& dc) const;

    // Set by the renderer from the mouse.
    void SetHover(bool hover);
    void SetPressed(bool pressed);
    void SetOwner(wxWindow* owner) { m_owner = owner; }

private:
    void Refresh();

    int m_id;
    wxRect m_rect;
    wxBitmap m_bitmaps[talvix::paint::kStateCount];
    wxColour m_colours[talvix::paint::kStateCount];
    wxString m_text;
    wxColour m_textColour;
    wxColour m_textColourSelected;
    wxFont m_font;
    bool m_alignLeft = false;
    int m_radius = 0;
    bool m_selected = false;
    bool m_enabled = true;
    bool m_shown = true;
    bool m_hover = false;
    bool m_pressed = false;
    wxWindow* m_owner = nullptr;  // the panel, owned by its parent
};
