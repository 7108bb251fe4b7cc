#pragma once
// Caption row of the tree-list: column captions, border drags, column events.
#include <memory>
#include <vector>

#include <wx/cursor.h>
#include <wx/window.h>

#include "wxTreeListColumnInfo.h"
#include "wxTreeListDefs.h"

namespace dax {

/// Paints the column captions above the item area and resizes columns.
class wxTreeListHeaderWindow : public wxWindow {
public:
    wxTreeListHeaderWindow();
    wxTreeListHeaderWindow(wxWindow* parent, wxWindowID id, wxTreeListMainWindow* owner,
                           const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = 0,
                           const wxString& name = "wxtreelistctrlcolumntitles");
    ~wxTreeListHeaderWindow() override;

    int GetWidth() const { return m_total_col_width; }
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }

    const wxTreeListColumnInfo& GetColumn(int column) const;
    wxTreeListColumnInfo& GetColumn(int column);
    wxString GetColumnText(int column) const { return GetColumn(column).GetText(); }
    void SetColumnText(int column, const wxString& text);
    int GetColumnAlignment(int column) const;
    void SetColumnAlignment(int column, int alignment);
    int GetColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    bool IsColumnEditable(int column) const { return GetColumn(column).IsEditable(); }
    bool IsColumnShown(int column) const { return GetColumn(column).IsShown(); }

    void AddColumn(const wxTreeListColumnInfo& info);
    void InsertColumn(int before, const wxTreeListColumnInfo& info);
    void RemoveColumn(int column);
    void SetColumn(int column, const wxTreeListColumnInfo& info);

    void DoDrawRect(wxDC& dc, int x, int y, int w, int h);
    void AdjustDC(wxDC& dc);
    /// Shows the resize line at its current place (the item area and this
    /// window draw it in their paint handlers).
    void DrawCurrent();
    /// While a border is dragged: x of the resize line in unscrolled
    /// coordinates; -1 otherwise.
    int GetResizeLineX() const { return m_isDragging ? m_currentX : -1; }

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void SendListEvent(wxEventType type, wxPoint pos);

    bool m_dirty = false;

private:
    bool ValidColumn(int column) const { return column >= 0 && column < GetColumnCount(); }
    void ColumnsChanged();
    void RefreshResizeLine(int x);

    wxTreeListMainWindow* m_owner = nullptr;
    const wxCursor* m_currentCursor = nullptr;
    std::unique_ptr<wxCursor> m_resizeCursor;
    bool m_isDragging = false;
    int m_column = -1;
    int m_currentX = 0;
    int m_minX = 0;
    std::vector<std::unique_ptr<wxTreeListColumnInfo>> m_columns;
    int m_total_col_width = 0;

    wxDECLARE_DYNAMIC_CLASS(wxTreeListHeaderWindow);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace dax
