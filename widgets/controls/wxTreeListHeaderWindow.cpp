/*
 * Stores the column records, paints them as a caption row and lets the user drag column borders.
 * The item area, m_owner, supplies the horizontal scroll offset, the image list and best widths,
 * and is told when columns change. Column edges and the drag position are kept in unscrolled
 * coordinates and turned into window coordinates only for repainting. OnMouse leaves the column it
 * found in m_column, where SendListEvent picks it up for the list events sent to the parent.
 * Objects made by the default constructor have no item area, hence the null checks.
 */
#include "wxTreeListHeaderWindow.h"

#include <algorithm>
#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

#include "wxTreeListMainWindow.h"

namespace dax {

wxIMPLEMENT_DYNAMIC_CLASS(wxTreeListHeaderWindow, wxWindow);

wxBEGIN_EVENT_TABLE(wxTreeListHeaderWindow, wxWindow)
    EVT_PAINT(wxTreeListHeaderWindow::OnPaint)
    EVT_MOUSE_EVENTS(wxTreeListHeaderWindow::OnMouse)
    EVT_SET_FOCUS(wxTreeListHeaderWindow::OnSetFocus)
wxEND_EVENT_TABLE()

wxTreeListHeaderWindow::wxTreeListHeaderWindow() = default;

wxTreeListHeaderWindow::wxTreeListHeaderWindow(wxWindow* parent, wxWindowID id,
                                               wxTreeListMainWindow* owner, const wxPoint& pos,
                                               const wxSize& size, long style,
                                               const wxString& name)
    : wxWindow(parent, id, pos, size, style, name),
      m_owner(owner),
      m_resizeCursor(std::make_unique<wxCursor>(wxCURSOR_SIZEWE)) {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // Stops wx from erasing the background before a paint, which avoids flicker. OnPaint must
    // therefore fill the whole window itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

wxTreeListHeaderWindow::~wxTreeListHeaderWindow() {
    // wx does not allow a window to be destroyed while it holds the mouse, which could happen in
    // the middle of a border drag.
    if (HasCapture()) ReleaseMouse();
}

const wxTreeListColumnInfo& wxTreeListHeaderWindow::GetColumn(int column) const {
    if (!ValidColumn(column)) return wxTreeListColumnInfo::Default();
    return *m_columns[column];
}

wxTreeListColumnInfo& wxTreeListHeaderWindow::GetColumn(int column) {
    if (!ValidColumn(column)) {
        // A writable copy, so callers can never change the shared default.
        static wxTreeListColumnInfo s_scratch;
        // Reset on each call, so that values written after an earlier bad index do not show up
        // here. All bad indexes share this one object.
        s_scratch = wxTreeListColumnInfo::Default();
        return s_scratch;
    }
    // Records live on the heap, so this reference survives adding or inserting other columns; it
    // ends when this column is removed.
    return *m_columns[column];
}

void wxTreeListHeaderWindow::SetColumnText(int column, const wxString& text) {
    if (ValidColumn(column)) m_columns[column]->SetText(text);
}

int wxTreeListHeaderWindow::GetColumnAlignment(int column) const {
    // 0 is also wxALIGN_LEFT, so a bad index reads as left-aligned.
    return ValidColumn(column) ? m_columns[column]->GetAlignment() : 0;
}

void wxTreeListHeaderWindow::SetColumnAlignment(int column, int alignment) {
    if (ValidColumn(column)) m_columns[column]->SetAlignment(alignment);
}

int wxTreeListHeaderWindow::GetColumnWidth(int column) const {
    return ValidColumn(column) ? m_columns[column]->GetWidth() : -1;
}

void wxTreeListHeaderWindow::SetColumnWidth(int column, int width) {
    if (!ValidColumn(column)) return;
    // Must run before the record takes the new width. With a total of 300, widening a column from
    // 100 to 140 adds 40 and gives 340.
    m_total_col_width += width - m_columns[column]->GetWidth();
    m_columns[column]->SetWidth(width);
    // Nothing here repaints; OnMouse refreshes both windows itself after calling this.
    if (m_owner) m_owner->HideEditor();
}

// Callers update the list and the total width first, so the item area sees the new state when it
// recomputes its scrollbars.
void wxTreeListHeaderWindow::ColumnsChanged() {
    if (!m_owner) return;
    m_owner->AdjustMyScrollbars();
    m_owner->SetDirty();
}

void wxTreeListHeaderWindow::AddColumn(const wxTreeListColumnInfo& info) {
    m_columns.push_back(std::make_unique<wxTreeListColumnInfo>(info));
    m_total_col_width += info.GetWidth();
    ColumnsChanged();
}

void wxTreeListHeaderWindow::InsertColumn(int before, const wxTreeListColumnInfo& info) {
    if (!ValidColumn(before)) return;
    m_columns.insert(m_columns.begin() + before, std::make_unique<wxTreeListColumnInfo>(info));
    m_total_col_width += info.GetWidth();
    ColumnsChanged();
}

void wxTreeListHeaderWindow::RemoveColumn(int column) {
    if (!ValidColumn(column)) return;
    // Read the width before erase, which destroys the record.
    m_total_col_width -= m_columns[column]->GetWidth();
    m_columns.erase(m_columns.begin() + column);
    ColumnsChanged();
}

void wxTreeListHeaderWindow::SetColumn(int column, const wxTreeListColumnInfo& info) {
    if (!ValidColumn(column)) return;
    // Kept aside because the assignment overwrites the record that holds it.
    const int oldWidth = m_columns[column]->GetWidth();
    *m_columns[column] = info;
    if (m_owner) m_owner->SetDirty();
    m_total_col_width += info.GetWidth() - oldWidth;
}

void wxTreeListHeaderWindow::DoDrawRect(wxDC& dc, int x, int y, int w, int h) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    // The black edge lies at x + w and y + h, just outside the given size, so OnPaint passes sizes
    // reduced by 2. A column 100 wide at x 1 gets w 98 and its black edge at 99; the next starts
    // at 101.
    dc.DrawLine(x + w, y, x + w, y + h);
    dc.DrawRectangle(x, y + h, w + 1, 1);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawLine(x + w - 1, y, x + w - 1, y + h);
    dc.DrawRectangle(x + 1, y + h - 1, w - 2, 1);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawRectangle(x, y, w, 1);
    dc.DrawRectangle(x, y, 1, h);
    // wx leaves out a line's end point, so this and the next line each set a single corner pixel.
    dc.DrawLine(x, y + h - 1, x + 1, y + h - 1);
    dc.DrawLine(x + w - 1, y, x + w - 1, y + 1);
}

void wxTreeListHeaderWindow::AdjustDC(wxDC& dc) {
    if (!m_owner) return;
    int xpix = 0;
    m_owner->GetScrollPixelsPerUnit(&xpix, nullptr);
    int x = 0;
    m_owner->GetViewStart(&x, nullptr);
    // GetViewStart counts scroll units, not pixels. At unit 3 with 10 pixels each the origin
    // becomes -30, and a column at 130 appears at 100.
    dc.SetDeviceOrigin(-x * xpix, 0);
}

void wxTreeListHeaderWindow::RefreshResizeLine(int x) {
    // GTK3 cannot draw in invert mode: both windows repaint the strip and
    // draw the line in their paint handlers.
    if (!m_owner) return;
    const int dx = m_owner->CalcScrolledPosition(wxPoint(x, 0)).x;
    // Five pixels centred on the line leave room for its 2-pixel pen: a line at 150 scrolled by 30
    // repaints 118 to 122.
    RefreshRect(wxRect(dx - 2, 0, 5, GetClientSize().y), false);
    m_owner->RefreshRect(wxRect(dx - 2, 0, 5, m_owner->GetClientSize().y), false);
}

void wxTreeListHeaderWindow::DrawCurrent() { RefreshResizeLine(m_currentX); }

void wxTreeListHeaderWindow::OnPaint(wxPaintEvent& WXUNUSED(event)) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    AdjustDC(dc);
    dc.SetFont(GetFont());
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    // The origin is shifted, so the right limit must be too: a 400-pixel window scrolled by 30
    // paints columns that start before 430.
    if (m_owner) w = m_owner->CalcUnscrolledPosition(wxPoint(w, 0)).x;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));

    wxImageList* images = m_owner ? m_owner->GetImageList() : nullptr;
    int x = 1;
    for (int i = 0; i < GetColumnCount() && x < w; ++i) {
        const wxTreeListColumnInfo& column = *m_columns[i];
        if (!column.IsShown()) continue;
        const int wCol = column.GetWidth();
        dc.SetPen(*wxWHITE_PEN);
        DoDrawRect(dc, x, 1, wCol - 2, h - 2);

        const int image = column.GetImage();
        // The -2 cancels the 2-pixel image gap in the formulas below, so a column without an image
        // loses no text space.
        int iw = -2, ih = 0;
        if (image != -1 && images) images->GetSize(image, iw, ih);
        int imageOffset = (wCol - 2) - iw - 1;
        wxCoord textW = 0, textH = 0;
        dc.GetTextExtent(column.GetText(), &textW, &textH);
        int textX = x;
        int clipWidth = wCol;
        switch (column.GetAlignment()) {
        case wxALIGN_LEFT:
            textX = x + 4;
            clipWidth -= iw + 2;
            break;
        case wxALIGN_RIGHT:
            textX = x + (wCol - 2) - textW - 6;
            imageOffset = 0;
            break;
        case wxALIGN_CENTER:
            textX = x + ((wCol - 2) - textW) / 2 + iw + 2;
            // With a width of 100, text of 40 and an image of 16, the text starts at x + 47 and
            // the image at x + 18.
            imageOffset = ((wCol - 2) - textW - iw - 2) / 2 - 2;
            break;
        default:
            break;
        }
        if (image != -1 && images)
            images->Draw(image, dc, x + imageOffset, (h - ih - 4) / 2 + 1,
                         wxIMAGELIST_DRAW_TRANSPARENT);
        {
            // The inner block ends the clipping before the next column is drawn. In a row 24 high
            // the clip covers y 1 to 20, and the limits at 0 guard very narrow columns.
            wxDCClipper clip(dc, wxRect(x, 1, std::max(0, clipWidth), std::max(0, h - 4)));
            dc.DrawText(column.GetText(), textX, 5);
        }
        x += wCol;
    }
    // Fills the space right of the last column with an empty caption. For an item area 400 wide
    // and columns ending at x 301, 98 pixels remain.
    const int rest = (m_owner ? m_owner->GetSize().x : w) - x - 1;
    if (rest > 0) DoDrawRect(dc, x, 1, rest, h - 2);

    if (m_isDragging) {
        dc.SetPen(wxPen(*wxBLACK, 2));
        dc.DrawLine(m_currentX, 0, m_currentX, h);
    }
}

void wxTreeListHeaderWindow::OnMouse(wxMouseEvent& event) {
    if (!m_owner) return;
    const int x = m_owner->CalcUnscrolledPosition(wxPoint(event.GetX(), 0)).x;
    const int y = event.GetY();

    // Handled before the column search, so m_column and m_minX keep describing the column whose
    // border is being dragged.
    if (m_isDragging) {
        SendListEvent(wxEVT_LIST_COL_DRAGGING, event.GetPosition());
        const int limit = m_owner->CalcUnscrolledPosition(wxPoint(GetClientSize().x, 0)).x - 6;
        // Invalidates the old place before m_currentX changes; DrawCurrent below does the same for
        // the new one. Without this the old line would stay on screen.
        if (m_currentX < limit) RefreshResizeLine(m_currentX);
        if (event.ButtonUp()) {
            m_isDragging = false;
            if (HasCapture()) ReleaseMouse();
            m_dirty = true;
            // Uses the last drag position, not that of the release. A left edge at 100 and a line
            // at 180 give a width of 80.
            SetColumnWidth(m_column, m_currentX - m_minX);
            Refresh();
            m_owner->Refresh();
            SendListEvent(wxEVT_LIST_COL_END_DRAG, event.GetPosition());
        } else {
            // Keeps a dragged column at least 7 pixels wide.
            m_currentX = std::max(m_minX + 7, x);
            if (m_currentX < limit) DrawCurrent();
        }
        return;
    }

    m_minX = 0;
    bool onBorder = false;
    int edge = 0;
    m_column = -1;
    bool inColumn = false;
    for (int col = 0; col < GetColumnCount(); ++col) {
        if (!IsColumnShown(col)) continue;
        edge += GetColumnWidth(col);
        // To the right of all columns this stays at the last shown column, with both flags false,
        // so no click is sent.
        m_column = col;
        // The border counts up to 2 pixels on either side and is tested first. With an edge at
        // 100, x 101 still resizes the column to its left.
        if (std::abs(x - edge) < 3 && y < 22) {
            onBorder = true;
            break;
        }
        if (x < edge) {
            inColumn = true;
            break;
        }
        m_minX = edge;
    }

    if (event.LeftDown() || event.RightUp()) {
        if (onBorder && event.LeftDown()) {
            m_isDragging = true;
            // Keeps mouse events coming when the pointer leaves the window, so the release that
            // ends the drag is not lost.
            CaptureMouse();
            m_currentX = x;
            DrawCurrent();
            SendListEvent(wxEVT_LIST_COL_BEGIN_DRAG, event.GetPosition());
        } else if (inColumn) {
            SendListEvent(event.LeftDown() ? wxEVT_LIST_COL_CLICK : wxEVT_LIST_COL_RIGHT_CLICK,
                          event.GetPosition());
        }
    } else if (event.LeftDClick() && onBorder) {
        SetColumnWidth(m_column, m_owner->GetBestColumnWidth(m_column));
        Refresh();
        m_owner->Refresh();
    } else if (event.Moving()) {
        const wxCursor* wanted = onBorder ? m_resizeCursor.get() : wxSTANDARD_CURSOR;
        // Sets the cursor only on a change, not on every move. m_currentCursor starts null, so the
        // first move does set it.
        if (wanted != m_currentCursor) {
            m_currentCursor = wanted;
            SetCursor(*wanted);
        }
    }
}

void wxTreeListHeaderWindow::OnSetFocus(wxFocusEvent& WXUNUSED(event)) {
    // Hands the focus on, so that keys go to the item area.
    if (m_owner) m_owner->SetFocus();
}

void wxTreeListHeaderWindow::SendListEvent(wxEventType type, wxPoint pos) {
    wxWindow* parent = GetParent();
    wxListEvent event(type, parent ? parent->GetId() : GetId());
    event.SetEventObject(parent);
    event.m_pointDrag = pos;
    // Makes y relative to the area below the captions: a click at y 10 in a row 24 high reports
    // -14.
    event.m_pointDrag.y -= GetClientSize().y;
    event.m_col = m_column;
    // Handlers run before this returns, so at the end of a drag they already find the new width.
    if (parent) parent->GetEventHandler()->ProcessEvent(event);
}

}  // namespace dax
