/*
 * Draws a progress bar and its text entirely in OnPaint. The setters store their value and call
 * Refresh; painting then asks GetBarRect and GetContentPosition for the geometry, so nothing is
 * cached between paints. Range and value are kept as given and turned into pixels only there.
 */
#include "DAXGauge.h"

#include <algorithm>
#include <cstdlib>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

wxIMPLEMENT_DYNAMIC_CLASS(DAXGauge, wxControl);

wxBEGIN_EVENT_TABLE(DAXGauge, wxControl)
    EVT_PAINT(DAXGauge::OnPaint)
    EVT_SIZE(DAXGauge::OnSize)
    EVT_LEFT_DCLICK(DAXGauge::OnDClick)
    EVT_MOUSE_CAPTURE_LOST(DAXGauge::OnCaptureLost)
wxEND_EVENT_TABLE()

DAXGauge::DAXGauge(wxWindow* parent, wxWindowID id, int range, const wxString& content, const wxPoint& pos,
                   const wxSize& size, long style, const wxValidator& validator, const wxString& name) {
    // Create leaves m_content alone, so the text can be set after it.
    Create(parent, id, range, pos, size, style, validator, name);
    m_content = content;
}

bool DAXGauge::Create(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos, const wxSize& size,
                      long style, const wxValidator& validator, const wxString& name) {
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, validator, name)) return false;
    m_range = range;
    m_value = 0;
    // Dimensions left at the default are taken from DoGetBestSize.
    SetInitialSize(size);
    return true;
}

wxColour DAXGauge::BarColour() {
    return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
}

void DAXGauge::SetContent(const wxString& content) {
    m_content = content;
    Refresh();
}

void DAXGauge::SetRange(int range) {
    m_range = range;
    // Lowering the range pulls the value along: value 80 with a new range of 50 becomes 50, and a
    // negative range gives 0.
    if (m_value > m_range) m_value = m_range < 0 ? 0 : m_range;
    Refresh();
}

void DAXGauge::SetValue(int value) {
    m_value = value < 0 ? 0 : (value > m_range ? m_range : value);
    Refresh();
}

wxRect DAXGauge::GetBarRect() const {
    const wxSize size = GetClientSize();
    // Leaves one pixel on each side for the frame that OnPaint draws; max keeps a tiny control
    // from giving a negative size.
    const wxRect inner(1, 1, std::max(0, size.x - 2), std::max(0, size.y - 2));
    // Also keeps a zero range out of the divisions below.
    if (m_range <= 0 || m_value <= 0) return wxRect(inner.x, inner.y, 0, 0);
    // Widened so that value times pixels cannot overflow an int; the division truncates.
    const long long done = m_value;
    if (IsVertical()) {
        const int h = static_cast<int>(done * inner.height / m_range);
        // A vertical bar grows upwards from the bottom. In a 20 x 100 control at 50 of 100, h is
        // 98 / 2 = 49 and the bar covers rows 50 to 98.
        return wxRect(inner.x, inner.GetBottom() + 1 - h, inner.width, h);
    }
    return wxRect(inner.x, inner.y, static_cast<int>(done * inner.width / m_range), inner.height);
}

wxPoint DAXGauge::GetContentPosition() const {
    wxClientDC dc(const_cast<DAXGauge*>(this));
    // Must be the font OnPaint draws with, or the text would be off centre.
    dc.SetFont(*wxNORMAL_FONT);
    const wxSize text = dc.GetTextExtent(m_content);
    const wxSize size = GetClientSize();
    // A text wider than the bar starts at (tw - w) / 2, never left of 0.
    return wxPoint(std::abs(size.x - text.x) / 2, std::abs(size.y - text.y) / 2);
}

wxSize DAXGauge::DoGetBestSize() const {
    return IsVertical() ? wxSize(20, 100) : wxSize(100, 20);
}

void DAXGauge::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);
    // Filled after the frame and before the text, so the text stays readable on top of the bar.
    const wxRect bar = GetBarRect();
    if (!bar.IsEmpty()) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(BarColour()));
        dc.DrawRectangle(bar);
    }
    if (m_content.empty()) return;
    dc.SetFont(*wxNORMAL_FONT);
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(m_content, GetContentPosition());
}

void DAXGauge::OnSize(wxSizeEvent&) {
    // Not passed on; the new size is painted in full.
    Refresh();
}

void DAXGauge::OnDClick(wxMouseEvent& event) {
    event.Skip();
}

// Handled on purpose with nothing to do: wx asserts when a window loses the mouse capture and no
// handler takes the event.
void DAXGauge::OnCaptureLost(wxMouseCaptureLostEvent&) {}
