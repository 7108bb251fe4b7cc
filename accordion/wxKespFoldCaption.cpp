/*
 * Paints a caption bar and turns mouse input into a picture state and click events. The mouse
 * state picks m_current out of the three pictures, and Draw() tiles it under the label. The fold
 * state is stored here for the page, which reads it back as its own open or closed state; a click
 * doesn't change it directly but goes up to the page and on to the book.
 */
#include "wxKespFoldCaption.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include "wxKespFoldEvent.h"
#include "wxKespFoldItem.h"

namespace {
const int kLabelX = 4;
const int kLabelY = 2;
const int kMarkerInset = 20;
}  // namespace

wxBEGIN_EVENT_TABLE(wxKespFoldCaption, wxWindow)
    EVT_SIZE(wxKespFoldCaption::OnSize)
    EVT_MOUSE_EVENTS(wxKespFoldCaption::OnMouse)
    EVT_PAINT(wxKespFoldCaption::OnPaint)
wxEND_EVENT_TABLE()

wxKespFoldCaption::wxKespFoldCaption(wxKespFoldItem* page) {
    // Everything is drawn in the paint handler: GTK sends no erase events to
    // windows that paint themselves.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel");
    SetCursor(wxCursor(wxCURSOR_HAND));
}

void wxKespFoldCaption::SetLabel(const wxString& label) {
    m_label = label;
    Refresh();
}

void wxKespFoldCaption::SetFoldState(int state) {
    m_foldState = state;
    Refresh();
}

void wxKespFoldCaption::SetCaptionBitmap(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& pressed) {
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
    // With no picture on show so far, the new set starts from the normal one, wherever the pointer
    // is.
    if (!m_current.IsOk()) m_mouseState = kMouseNormal;
    // The picture on show follows the new set at once, not at the next pointer move.
    m_current = BitmapFor(m_mouseState);
    Refresh();
}

void wxKespFoldCaption::SetCaptionFont(const wxFont& font, const wxColour& colour) {
    m_font = font;
    m_colour = colour;
    Refresh();
}

const wxBitmap& wxKespFoldCaption::BitmapFor(int mouseState) const {
    switch (mouseState) {
        case kMouseHover: return m_hover;
        case kMousePressed: return m_pressed;
        default: return m_normal;
    }
}

void wxKespFoldCaption::SetMouseState(int state) {
    // Pointer moves come in streams; without this test each would repaint the bar.
    if (m_mouseState == state) return;
    m_mouseState = state;
    m_current = BitmapFor(state);
    Refresh();
}

void wxKespFoldCaption::OnSize(wxSizeEvent& event) {
    m_markerPosition = wxPoint(event.GetSize().x - kMarkerInset, 0);
    Refresh();
    event.Skip();
}

void wxKespFoldCaption::OnMouse(wxMouseEvent& event) {
    bool clicked = false;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN) {
        clicked = true;
        SetMouseState(kMousePressed);
    } else if (type == wxEVT_LEFT_UP) {
        SetMouseState(kMouseHover);
    } else if (type == wxEVT_LEFT_DCLICK) {
        // The second press of a double click comes as this event, not as another left-down, so two
        // quick clicks count as two.
        clicked = true;
    } else if (type == wxEVT_LEAVE_WINDOW) {
        SetMouseState(kMouseNormal);
    } else if (event.Moving()) {
        // Moving() is false while a button is held, so a drag keeps the pressed picture.
        SetMouseState(kMouseHover);
    }
    event.Skip();
    // Sent last, because pages open and close before this call returns.
    if (clicked) SendClickEvent();
}

// The event starts with the caption as its object; the page puts itself in that place, and the
// event then propagates to the book as command events do.
void wxKespFoldCaption::SendClickEvent() {
    wxKespFoldEvent event(wxEVT_KESPFOLD_EVENT, 0);
    event.SetCaptionClicked(true);
    event.SetEventObject(this);
    if (wxWindow* page = GetParent()) {
        event.SetId(page->GetId());
        page->GetEventHandler()->ProcessEvent(event);
    }
}

void wxKespFoldCaption::OnPaint(wxPaintEvent& event) {
    wxPaintDC dc(this);
    Draw(dc);
    event.Skip();
}

void wxKespFoldCaption::Draw(wxDC& dc) {
    const wxSize size = GetClientSize();
    // What a masked picture leaves uncovered shows the caption's background.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // The loops step by the picture's size, so a zero would never end them. A picture 64 wide on a
    // bar of 200 is drawn at 0, 64, 128 and 192, the last one clipped.
    if (m_current.IsOk() && m_current.GetWidth() > 0 && m_current.GetHeight() > 0) {
        for (int y = 0; y < size.y; y += m_current.GetHeight())
            for (int x = 0; x < size.x; x += m_current.GetWidth()) dc.DrawBitmap(m_current, x, y, true);
    }
    // A book that was given no font or colour hands on invalid ones, which end here as the normal
    // font in black.
    dc.SetFont(m_font.IsOk() ? m_font : *wxNORMAL_FONT);
    dc.SetTextForeground(m_colour.IsOk() ? m_colour : wxColour(0, 0, 0, 255));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(m_label, kLabelX, kLabelY);
}
