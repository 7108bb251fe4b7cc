/*
 * Holds one button's state and draws it into the panel's device context. The setters change a
 * flag, text, picture or rectangle and mark the button's area of the owner for repainting; the
 * drawing itself happens later, when the panel calls Draw. GetDrawState reduces the flags to one
 * state, and Draw takes that state's look or a substitute.
 */
#include "SkinButton.h"

#include <wx/dc.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/window.h>

#include "SkinPicture.h"

using namespace talvix::paint;

SkinButton::SkinButton(const ButtonDesc& desc)
    : m_id(desc.id), m_rect(desc.rect), m_text(desc.text), m_textColour(desc.textColour),
      m_textColourSelected(desc.textColourSelected), m_alignLeft(desc.align == "left"), m_radius(desc.radius),
      m_shown(!desc.hidden) {
    for (int s = 0; s < kStateCount; ++s) {
        m_colours[s] = desc.looks[s].colour;
        if (!desc.looks[s].picture.empty()) m_bitmaps[s] = LoadSkinPicture(desc.looks[s].picture, desc.transColour);
    }
    m_font = MakeSkinFont(desc.font);
}

void SkinButton::SetRect(const wxRect& rect) {
    // The old area must be repainted without the button and the new one with it, hence a refresh
    // on each side of the change.
    Refresh();
    m_rect = rect;
    Refresh();
}

void SkinButton::SetSelect(bool selected, bool redraw) {
    m_selected = selected;
    if (redraw) Refresh();
}

void SkinButton::Enable(bool enable) {
    if (m_enabled == enable) return;
    m_enabled = enable;
    // Otherwise a stale hover or pressed look would come back when the button is enabled again.
    if (!enable) m_hover = m_pressed = false;
    Refresh();
}

void SkinButton::Show(bool show) {
    if (m_shown == show) return;
    m_shown = show;
    if (!show) m_hover = m_pressed = false;
    Refresh();
}

void SkinButton::SetText(const wxString& text) {
    m_text = text;
    Refresh();
}

void SkinButton::SetBitmap(ButtonState state, const wxBitmap& bitmap) {
    m_bitmaps[state] = bitmap;
    Refresh();
}

void SkinButton::SetHover(bool hover) {
    if (m_hover == hover) return;
    m_hover = hover;
    Refresh();
}

void SkinButton::SetPressed(bool pressed) {
    if (m_pressed == pressed) return;
    m_pressed = pressed;
    Refresh();
}

// The order of the tests is the precedence: a selected button under the pointer draws as selected,
// and as pressed while it is held down.
ButtonState SkinButton::GetDrawState() const {
    if (!m_enabled) return kDisabled;
    if (m_pressed) return kPressed;
    if (m_selected) return kSelected;
    if (m_hover) return kHover;
    return kNormal;
}

void SkinButton::Draw(wxDC& dc) const {
    if (!m_shown) return;
    const ButtonState wanted = GetDrawState();
    // A state the skin does not draw falls back to the normal look.
    auto hasLook = [this](int s) { return m_bitmaps[s].IsOk() || m_colours[s].IsOk(); };
    ButtonState state = hasLook(wanted) ? wanted : kNormal;
    // A missing pressed look borrows the hover look before settling for the normal one.
    if (wanted == kPressed && !hasLook(kPressed) && hasLook(kHover)) state = kHover;
    if (m_bitmaps[state].IsOk()) {
        dc.DrawBitmap(m_bitmaps[state], m_rect.GetTopLeft(), true);
    } else if (m_colours[state].IsOk()) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(m_colours[state]));
        if (m_radius > 0) dc.DrawRoundedRectangle(m_rect, m_radius);
        else dc.DrawRectangle(m_rect);
    }
    if (m_text.empty()) return;
    dc.SetFont(m_font);
    wxColour colour = m_textColour.IsOk() ? m_textColour : *wxBLACK;
    // This tests the look chosen above, not the flags: a selected button whose skin has no
    // selected look keeps the normal text colour.
    if ((state == kSelected || state == kPressed) && m_textColourSelected.IsOk()) colour = m_textColourSelected;
    if (!m_enabled) colour = wxColour(160, 166, 176);
    dc.SetTextForeground(colour);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // Deflate takes the margin off both sides: a rectangle 100 wide leaves 84 for left-aligned
    // text and 96 for centred text.
    dc.DrawLabel(m_text, m_rect.Deflate(m_alignLeft ? 8 : 2, 0),
                 (m_alignLeft ? wxALIGN_LEFT : wxALIGN_CENTER_HORIZONTAL) | wxALIGN_CENTER_VERTICAL);
}

void SkinButton::Refresh() {
    if (m_owner) m_owner->RefreshRect(m_rect, false);
}
