#pragma once
// The parties of a desk-phone call: one row each with picture, name, place,
// number and call state.
#include <vector>

#include <wx/scrolwin.h>

#include "deskcall.h"

class CallStateList : public wxScrolledWindow {
public:
    static constexpr int kRowHeight = 45;

    CallStateList(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);

    /// The row added under `key` takes the record's state; a new key appends a
    /// copy of the record. Rows keep the key they were added under, whatever
    /// number the record itself carries.
    void AddOrUpdate(const wxString& key, const PhoneInfoRecord& record);
    /// Every row takes `state`.
    void SetAllStates(const wxString& state);

    size_t GetRowCount() const { return m_rows.size(); }
    /// 1-based; 0 when none is selected.
    int GetSelection() const { return m_selected; }
    /// The selected row, else the first; null without rows.
    const PhoneInfoRecord* GetActiveRow() const;
    /// The key of that row.
    wxString GetActiveKey() const;
    const PhoneInfoRecord& GetRow(size_t index) const { return m_rows[index].record; }

    virtual void OnRowsChanged(int, int, int, int, int) {}

private:
    struct Row {
        wxString key;
        PhoneInfoRecord record;
    };

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void DrawRow(wxDC& dc, const Row& row, const wxRect& rect) const;
    int ActiveIndex() const;

    std::vector<Row> m_rows;
    int m_rowWidth;
    int m_selected = 0;

    wxDECLARE_EVENT_TABLE();
};
