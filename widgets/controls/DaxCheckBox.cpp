/*
 * Draws a check box from a picture and a label and keeps its state itself. A left press goes
 * through SetValue, which swaps the picture, sends the event and asks for a repaint; painting and
 * erasing both end in Draw. With auto size on, Draw also fits the control to its label, so a new
 * label or font takes effect on the next drawing.
 */
#include "DaxCheckBox.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/image.h>

wxIMPLEMENT_DYNAMIC_CLASS(DaxCheckBox, wxControl);

wxBEGIN_EVENT_TABLE(DaxCheckBox, wxControl)
    EVT_SIZE(DaxCheckBox::OnSize)
    EVT_PAINT(DaxCheckBox::OnPaint)
    EVT_ERASE_BACKGROUND(DaxCheckBox::OnEraseBackground)
    EVT_MOUSE_EVENTS(DaxCheckBox::OnMouseEvents)
    EVT_CHECKBOX(wxID_ANY, DaxCheckBox::OnCheckBox)
    EVT_SET_FOCUS(DaxCheckBox::OnSetFocus)
    EVT_KILL_FOCUS(DaxCheckBox::OnKillFocus)
wxEND_EVENT_TABLE()

namespace {
// Builds the empty box pixel by pixel: darker lines at the top and left, lighter ones at the
// bottom and right, which makes it look sunken. The white inside spans 2 to 10 in both directions.
wxImage BoxImage() {
    wxImage img(13, 12);
    auto put = [&img](int x, int y, unsigned char r, unsigned char g, unsigned char b) { img.SetRGB(x, y, r, g, b); };
    auto grey80 = [&](int x, int y) { put(x, y, 0x80, 0x80, 0x80); };
    auto grey40 = [&](int x, int y) { put(x, y, 0x40, 0x40, 0x40); };
    auto face = [&](int x, int y) { put(x, y, 0xD4, 0xD0, 0xC8); };
    auto white = [&](int x, int y) { put(x, y, 0xFF, 0xFF, 0xFF); };
    for (int x = 0; x <= 11; ++x) grey80(x, 0);
    white(12, 0);
    grey80(0, 1);
    for (int x = 1; x <= 10; ++x) grey40(x, 1);
    face(11, 1);
    white(12, 1);
    for (int y = 2; y <= 10; ++y) {
        grey80(0, y);
        grey40(1, y);
        for (int x = 2; x <= 10; ++x) white(x, y);
        face(11, y);
        white(12, y);
    }
    grey80(0, 11);
    for (int x = 1; x <= 11; ++x) face(x, 11);
    white(12, 11);
    return img;
}
}  // namespace

wxBitmap DaxCheckBox::UncheckedBitmap() {
    return wxBitmap(BoxImage());
}

wxBitmap DaxCheckBox::CheckedBitmap() {
    wxImage img = BoxImage();
    static const int tick[][2] = {{9, 3}, {8, 4}, {9, 4}, {3, 5}, {7, 5}, {8, 5}, {9, 5}, {3, 6}, {4, 6},
                                  {6, 6}, {7, 6}, {8, 6}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}, {4, 8},
                                  {5, 8}, {6, 8}, {5, 9}};
    // The tick's points all lie between 3 and 9 in both directions, so they stay within the white
    // area.
    for (const auto& p : tick) img.SetRGB(p[0], p[1], 0, 0, 0);
    return wxBitmap(img);
}

DaxCheckBox::DaxCheckBox(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name) {
    Create(parent, id, label, pos, size, style, name);
}

bool DaxCheckBox::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                         const wxSize& size, long style, const wxString&) {
    m_value = false;
    // Around the picture and label the parent shows through.
    SetBackgroundStyle(wxBG_STYLE_TRANSPARENT);
    // The background style has to be chosen before the window is created, hence the order here.
    if (!wxControl::Create(parent, id, pos, size, style | wxTRANSPARENT_WINDOW, wxDefaultValidator,
                           wxASCII_STR(wxControlNameStr)))
        return false;
    m_bitmap = UncheckedBitmap();
    m_focus = false;
    SetLabel(label);
    return true;
}

void DaxCheckBox::SetValue(bool value) {
    m_value = value;
    // State and picture change before the event goes out, so a handler that calls GetValue sees
    // the new value.
    m_bitmap = value ? CheckedBitmap() : UncheckedBitmap();
    wxCommandEvent event(wxEVT_CHECKBOX, GetId());
    event.SetEventObject(this);
    // Handlers read the state with event.IsChecked().
    event.SetInt(value ? 1 : 0);
    // Handlers run before this call returns. One that calls SetValue on this control triggers
    // another event, so it needs a condition to stop, and the control must outlive the call
    // because it is refreshed afterwards.
    GetEventHandler()->ProcessEvent(event);
    Refresh(true);
}

void DaxCheckBox::SetLabel(const wxString& label) {
    wxControl::SetLabel(label);
    Refresh();
}

void DaxCheckBox::Draw(wxDC& dc) {
    // Covers a paint that arrives before Create has set the picture.
    if (!m_bitmap.IsOk()) return;
    const int bw = m_bitmap.GetWidth();
    int bh = m_bitmap.GetHeight();
    dc.SetFont(GetFont());
    const int charHeight = dc.GetCharHeight();
    if (m_autoSize) {
        const wxSize text = dc.GetTextExtent(GetLabel());
        bh = std::max(bh, charHeight + 6);
        const wxSize wanted(bw + text.x + 4, bh);
        // Resizing leads to OnSize and another repaint; the comparison ends that cycle once the
        // size fits.
        if (wanted != GetSize()) SetSize(wxRect(GetPosition(), wanted));
    }
    // With auto size, a character height of 13 and a label 60 wide, bh is 19 and the control 77 x
    // 19. The picture then starts at y = 3 and the label at (15, 2).
    const int y = (bh - charHeight) / 2;
    dc.DrawBitmap(m_bitmap, 0, y, true);
    dc.DrawText(GetLabel(), bw + 2, y - 1);
}

void DaxCheckBox::OnSize(wxSizeEvent&) {
    Refresh();
}

void DaxCheckBox::OnPaint(wxPaintEvent& event) {
    {
        wxPaintDC dc(this);
        Draw(dc);
    }
    event.Skip();
}

void DaxCheckBox::OnEraseBackground(wxEraseEvent& event) {
    if (wxDC* dc = event.GetDC()) Draw(*dc);
}

void DaxCheckBox::OnMouseEvents(wxMouseEvent& event) {
    if (event.GetEventType() == wxEVT_LEFT_DOWN) SetValue(!IsChecked());
    // Skipping lets the default handling of the press go on, such as giving the control the focus.
    event.Skip();
}

void DaxCheckBox::OnCheckBox(wxCommandEvent& event) {
    // The control's own table sees its event first; without Skip it would end here and not reach
    // the parent's handlers.
    event.Skip();
}

void DaxCheckBox::OnSetFocus(wxFocusEvent& event) {
    m_focus = true;
    Refresh();
    // Focus events have to be skipped so that the toolkit's own focus handling still runs.
    event.Skip();
}

void DaxCheckBox::OnKillFocus(wxFocusEvent& event) {
    m_focus = false;
    Refresh();
    event.Skip();
}
