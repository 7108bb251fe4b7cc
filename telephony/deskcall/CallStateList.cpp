/*
 * Keeps the parties of a call as rows in the order they were added and paints them from top to
 * bottom. Updates find a row by its key, while mouse clicks choose the selected row. The selection
 * is a 1-based number with 0 for none, and the active-row getters fall back to the first row when
 * nothing is selected.
 */
#include "CallStateList.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>

wxBEGIN_EVENT_TABLE(CallStateList, wxScrolledWindow)
    EVT_PAINT(CallStateList::OnPaint)
    EVT_LEFT_DOWN(CallStateList::OnLeftDown)
wxEND_EVENT_TABLE()

CallStateList::CallStateList(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxScrolledWindow(parent, id, position, size, style, "panel"), m_rowWidth(size.x - 5) {
    SetScrollbars(0, 10, 0, 1, 0, 0, true);
    // PNG support stands for the image handlers as a whole, so they are set up only once per
    // process.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    SetBackgroundColour(*wxWHITE);
}

void CallStateList::AddOrUpdate(const wxString& key, const PhoneInfoRecord& record) {
    for (Row& row : m_rows) {
        if (row.key != key) continue;
        // Only the state is taken over; picture, name, place and number stay as first added. No
        // repaint is requested here.
        row.record.SetState(record.GetState());
        return;
    }
    m_rows.push_back({key, record});
}

void CallStateList::SetAllStates(const wxString& state) {
    for (Row& row : m_rows) row.record.SetState(state);
}

int CallStateList::ActiveIndex() const {
    if (m_rows.empty()) return -1;
    // Turns the 1-based selection into an index: selection 3 gives 2, and no selection gives 0,
    // the first row.
    return m_selected > 0 ? m_selected - 1 : 0;
}

// The pointer refers into m_rows, so adding a row can invalidate it.
const PhoneInfoRecord* CallStateList::GetActiveRow() const {
    const int index = ActiveIndex();
    return index < 0 ? nullptr : &m_rows[index].record;
}

wxString CallStateList::GetActiveKey() const {
    const int index = ActiveIndex();
    return index < 0 ? wxString() : m_rows[index].key;
}

void CallStateList::OnLeftDown(wxMouseEvent& event) {
    // Rows are 45 pixels high with a 1-pixel gap, so y = 100 gives 100 / 46 + 1 = 3. A click below
    // the last row leaves the selection alone.
    const int row = event.GetY() / (kRowHeight + 1) + 1;
    if (row >= 1 && row <= static_cast<int>(m_rows.size())) {
        m_selected = row;
        Refresh(false);
    }
    // Lets the default handling of the click go on as well.
    event.Skip();
}

void CallStateList::DrawRow(wxDC& dc, const Row& row, const wxRect& rect) const {
    // Silences wxWidgets log messages until the row is drawn, so a bad picture cannot raise one on
    // every repaint.
    wxLogNull quiet;
    dc.DrawRectangle(rect);
    const PhoneInfoRecord& r = row.record;
    if (r.GetPicture().IsOk()) {
        // Scaled to 35 pixels, the picture leaves a margin of 5 above and below in a 45-pixel row.
        wxImage picture = r.GetPicture().ConvertToImage().Scale(35, 35);
        dc.DrawBitmap(wxBitmap(picture), rect.x + 5, rect.y + 5, true);
    }
    dc.SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));
    dc.DrawText(r.GetName(), rect.x + 45, rect.y + 5);
    dc.DrawText(r.GetPlace(), rect.x + 45, rect.y + 25);
    dc.DrawText(r.GetNumber(), rect.x + 165, rect.y + 5);
    dc.DrawText(r.GetState(), rect.x + 285, rect.y + 5);
}

void CallStateList::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // Shifts the drawing origin by the scroll position, so rows can be drawn at list coordinates.
    DoPrepareDC(dc);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (size_t i = 0; i < m_rows.size(); ++i)
        DrawRow(dc, m_rows[i], wxRect(0, static_cast<int>(i) * (kRowHeight + 1), m_rowWidth, kRowHeight));
    // The selected row is painted a second time, over its plain version, because the green fill
    // would otherwise hide its text. Its rectangle must match the one in the loop above: selection
    // 2 starts at y = 46.
    if (m_selected > 0 && m_selected <= static_cast<int>(m_rows.size())) {
        dc.SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_SOLID));
        dc.SetBrush(*wxGREEN_BRUSH);
        DrawRow(dc, m_rows[m_selected - 1], wxRect(0, (m_selected - 1) * (kRowHeight + 1), m_rowWidth, kRowHeight));
    }
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}
