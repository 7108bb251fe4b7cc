/*
 * Draws a clickable label with optional pictures and wraps its text to the control's width. Mouse
 * events pick m_currentColour and ask for a repaint, and Draw paints everything from the stored
 * members. A press and release on the control reach the parent as wxEVT_BUTTON. The sizing methods
 * measure with GetLinkFont, the font Draw uses, and take their line count from CountLines.
 */
#include "wxLinkText.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxLinkText, wxControl);

wxBEGIN_EVENT_TABLE(wxLinkText, wxControl)
    EVT_MOUSE_EVENTS(wxLinkText::OnMouseEvent)
    EVT_SIZE(wxLinkText::OnSize)
    EVT_PAINT(wxLinkText::OnPaint)
    EVT_ERASE_BACKGROUND(wxLinkText::OnEraseBackground)
wxEND_EVENT_TABLE()

namespace {
constexpr int kTextIndent = 18;  // room for the picture or icon before the text
}

wxLinkText::wxLinkText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                       const wxSize& size, long style, const wxString& name) {
    Create(parent, id, label, pos, size, style, name);
    // These lines run after Create and replace its colours: the text starts black and turns green
    // under the mouse, while Create alone leaves both blue.
    m_underline = false;
    m_pressedColour = wxColour(0, 0, 255);
    m_normalColour = *wxBLACK;
    m_mouseOverColour = wxColour(0, 255, 0);
    m_disabledColour = m_normalColour;
    m_currentColour = m_normalColour;
}

bool wxLinkText::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                        const wxSize& size, long style, const wxString&) {
    m_showBorder = false;
    m_mouseOverColour = wxColour(0, 0, 255);
    m_borderColour = *wxBLACK;
    m_currentColour = wxColour(0, 0, 255);
    // wxWidgets wants the transparent style set before the window itself is created.
    SetBackgroundStyle(wxBG_STYLE_TRANSPARENT);
    wxControl::Create(parent, id, pos, size, style, wxDefaultValidator, wxASCII_STR(wxControlNameStr));
    SetLabel(label, true);
    // The label must be set by now, because GetDefaultSize adds up its characters. Mode 0 then
    // passes the size to wxControl without the automatic height.
    const wxSize wanted = size == wxDefaultSize ? GetDefaultSize() : size;
    SetSize(wxRect(pos, wanted), 0);
    m_bitmapStyle = wxBITMAP_LEFT;
    m_pressed = false;
    SetCursor(wxCursor(wxCURSOR_HAND));
    return true;
}

wxFont wxLinkText::GetLinkFont() const {
    return wxFont(9, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, m_underline, wxEmptyString,
                  wxFONTENCODING_DEFAULT);
}

void wxLinkText::SetNormalColour(const wxColour& colour) {
    m_normalColour = colour;
    // Takes effect at the next paint, as no repaint is asked for here.
    m_currentColour = colour;
}

void wxLinkText::SetBitmap(const wxBitmap& bitmap) {
    m_bitmap = bitmap;
    Refresh();
}

void wxLinkText::SetBkBitmap(const wxBitmap& bitmap) {
    m_bkBitmap = bitmap;
    Refresh();
}

// The offset runs from the control's right edge to the picture's left edge: at width 200, an
// offset of 20 draws it at x = 180. The first argument is ignored.
void wxLinkText::SetBitmapButton(int, const wxBitmap& bitmap, int offset) {
    m_buttonBitmap = bitmap;
    m_buttonOffset = offset;
}

void wxLinkText::RemoveBitmapButton(int) {
    m_buttonBitmap = wxNullBitmap;
}

void wxLinkText::DrawBorder(bool show, const wxColour& colour) {
    m_showBorder = show;
    m_borderColour = colour;
    Refresh();
}

// Counts the lines by taking off one full width at a time: 250 in 100 leaves 150, then 50, so 3
// lines, while exactly 200 gives 2. `available` must be positive or the loop would not shrink the
// rest; the callers ensure more than 2.
int wxLinkText::CountLines(int textWidth, int available) {
    int lines = 1;
    int remaining = textWidth;
    while (remaining > available) {
        ++lines;
        remaining -= available;
    }
    return lines;
}

void wxLinkText::SetLabel(const wxString& label, bool fit) {
    wxControl::SetLabel(label);
    if (fit) {
        wxMemoryDC dc;
        dc.SetFont(GetLinkFont());
        wxCoord tw = 0, th = 0;
        dc.GetTextExtent(label, &tw, &th);
        int available;
        if (wxWindow* parent = GetParent()) {
            const int right = parent->GetClientAreaOrigin().x + parent->GetClientSize().x - 1;
            // The room from this control's left edge to the parent's right edge.
            available = right - (GetPosition().x + GetClientAreaOrigin().x);
        } else {
            available = GetClientSize().x - 1;
        }
        wxSize size(tw, th + 4);
        if (available > 2) {
            // Text 250 wide and 15 high with 100 available takes 3 lines, so the control becomes
            // 100 by 49.
            const int lines = CountLines(tw, available);
            if (lines > 1) size = wxSize(available, lines * th + 4);
        }
        wxControl::SetSize(size);
    }
    Refresh();
}

void wxLinkText::SetSize(int x, int y, int width, int height, int mode) {
    SetSize(wxRect(x, y, width, height), mode);
}

void wxLinkText::SetSize(const wxRect& rect, int mode) {
    // The automatic mode goes through the two-argument SetSize, where a height of 0 is worked out
    // from the text.
    if (mode == wxSIZE_AUTO) {
        Move(rect.x, rect.y);
        SetSize(rect.width, rect.height);
    } else {
        wxControl::SetSize(rect, mode);
    }
}

void wxLinkText::SetSize(int width, int height) {
    // Only a height of 0 with a nonzero width asks for a computed height; other sizes are used as
    // given.
    if (width == 0 || height != 0) {
        wxControl::SetSize(width, height);
        return;
    }
    int limit = -1;
    if (wxWindow* parent = GetParent()) {
        // The parent's bottom-right corner in this control's client coordinates.
        const wxPoint corner = wxPoint(parent->GetClientSize().x, parent->GetClientSize().y) - GetPosition() -
                               GetClientAreaOrigin();
        // Narrows the control so that its right edge stays inside the parent.
        if (corner.x <= width) width = corner.x - 1;
        limit = corner.y - 1;
    }
    // A control placed outside its parent's client area gets no room, never a negative size.
    if (width < 0) width = 0;
    // With a picture or icon, 19 is the text indent of 18 plus the one pixel also kept free
    // without one.
    const int usable = (m_bitmap.IsOk() || m_icon.IsOk()) ? width - 19 : width - 1;
    int h = 0;
    if (usable > 2) {
        wxMemoryDC dc;
        dc.SetFont(GetLinkFont());
        wxCoord tw = 0, th = 0;
        dc.GetTextExtent(GetLabel(), &tw, &th);
        h = CountLines(tw, usable) * th + 4;
        // A negative limit, as when there is no parent, leaves the height uncapped. With too
        // little width for text the height stays 0.
        if (limit >= 0 && h > limit) h = limit;
    }
    wxControl::SetSize(width, h);
}

wxSize wxLinkText::GetDefaultSize() {
    const int cw = GetCharWidth();
    int width = 0;
    // A rough width from the window's own font: characters from 256 up count double, so at a
    // character width of 7 two Latin letters and one such character both give 16.
    for (const wxUniChar ch : GetLabel()) width += ch.GetValue() < 256 ? cw + 1 : 2 * cw + 2;
    return wxSize(width, GetCharHeight() + 4);
}

void wxLinkText::DrawBorder(wxDC* dc) {
    if (!dc) return;
    const wxSize s = GetSize();
    dc->SetPen(wxPen(m_borderColour, 1, wxPENSTYLE_SOLID));
    // DrawLine leaves out its end point, so each line starts where the last one stopped and all
    // four corners get painted.
    dc->DrawLine(0, 0, 0, s.y - 1);
    dc->DrawLine(0, s.y - 1, s.x - 1, s.y - 1);
    dc->DrawLine(s.x - 1, s.y - 1, s.x - 1, 0);
    dc->DrawLine(s.x - 1, 0, 0, 0);
}

// Paints from back to front: background tiles, picture or icon, text, button picture, then the
// border on top.
void wxLinkText::Draw(wxDC* dc) {
    if (!dc) return;
    const wxSize s = GetSize();
    const int w = s.x;
    // The width check matters because a step of 0 would never end the loop.
    if (m_bkBitmap.IsOk() && m_bkBitmap.GetWidth() > 0)
        for (int x = 0; x < w; x += m_bkBitmap.GetWidth()) dc->DrawBitmap(m_bkBitmap, x, 0, true);
    int x = 0;
    if (m_bitmap.IsOk()) {
        dc->DrawBitmap(m_bitmap, 0, 0, true);
        x = kTextIndent;
    }
    dc->SetFont(GetLinkFont());
    dc->SetTextForeground(IsEnabled() ? m_currentColour : m_disabledColour);
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The icon is only a substitute when there is no picture.
    if (!m_bitmap.IsOk() && m_icon.IsOk()) {
        dc->DrawIcon(m_icon, x, 0);
        x += kTextIndent;
    }
    const wxString label = GetLabel();
    // Centred text is drawn as a single line; only the other branch wraps.
    if (HasFlag(wxALIGN_CENTRE_HORIZONTAL) || HasFlag(wxALIGN_CENTRE_VERTICAL)) {
        const wxSize client = GetClientSize();
        const wxSize text = dc->GetTextExtent(label);
        dc->DrawText(label, (client.x - x - text.x) / 2, (client.y - text.y) / 2);
    } else {
        const int indent = (m_bitmap.IsOk() || m_icon.IsOk()) ? kTextIndent : 0;
        int y = 0;
        for (const wxUniChar ch : label) {
            const wxString one(ch);
            const wxSize cs = dc->GetTextExtent(one);
            // Wraps between any two characters: at width 100, an 8 pixel character at x = 95 would
            // reach 103, so it moves to the next line. That line starts at the indent, clear of
            // the picture's column.
            if (x + cs.x > w) {
                x = indent;
                y += cs.y;
            }
            dc->DrawText(one, x, y);
            x += cs.x;
        }
    }
    int right = w;
    if (m_buttonBitmap.IsOk()) {
        // Moves the edge for the right-hand picture too, so it ends where the button picture
        // begins.
        right = w - m_buttonOffset;
        dc->DrawBitmap(m_buttonBitmap, right, 0, true);
    }
    if (m_bitmap.IsOk() && (m_bitmapStyle & wxBITMAP_RIGHT))
        dc->DrawBitmap(m_bitmap, right - m_bitmap.GetWidth(), 0, true);
    if (m_showBorder) DrawBorder(dc);
}

void wxLinkText::DrawMouseOver() {
    m_currentColour = m_mouseOverColour;
    Refresh();
}

void wxLinkText::DrawMouseNormal() {
    m_currentColour = m_normalColour;
    Refresh();
}

void wxLinkText::DrawMousePress() {
    m_currentColour = m_pressedColour;
    Refresh();
}

void wxLinkText::SendToParent(wxEventType type) {
    wxWindow* parent = GetParent();
    if (!parent) return;
    // The event carries this control's id and object, so a parent can tell its links apart.
    // ProcessEvent runs the handlers before it returns.
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    parent->GetEventHandler()->ProcessEvent(event);
}

void wxLinkText::OnMouseEvent(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW) {
        // m_pressed means the press began on this control. Dragging out and back with the button
        // held shows the pressed look again and still counts as a click; coming back with it
        // released drops the press.
        if (m_pressed && event.LeftIsDown()) {
            DrawMousePress();
        } else {
            m_pressed = false;
            DrawMouseOver();
        }
    } else if (type == wxEVT_LEAVE_WINDOW) {
        if (!event.LeftIsDown()) m_pressed = false;
        DrawMouseNormal();
    } else if (type == wxEVT_LEFT_DOWN) {
        m_pressed = true;
        DrawMousePress();
    } else if (type == wxEVT_LEFT_UP) {
        DrawMouseOver();
        // A release whose press began elsewhere sends nothing.
        if (m_pressed) SendToParent(wxEVT_BUTTON);
        m_pressed = false;
    }
    // The second press of a double click arrives as this event instead of a left-down, so its
    // release sends no further wxEVT_BUTTON.
    if (type == wxEVT_LEFT_DCLICK) SendToParent(wxEVT_COMMAND_LEFT_DCLICK);
    event.Skip();
}

void wxLinkText::OnSize(wxSizeEvent&) {
    // The wrapping and the right-hand pictures depend on the width, so the whole control is
    // repainted.
    Refresh();
}

void wxLinkText::OnPaint(wxPaintEvent& event) {
    {
        // The inner block ends the paint DC before the event is passed on.
        wxPaintDC dc(this);
        Draw(&dc);
    }
    event.Skip();
}

void wxLinkText::OnEraseBackground(wxEraseEvent& event) {
    Draw(event.GetDC());
}
