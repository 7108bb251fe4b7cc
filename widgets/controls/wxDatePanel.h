#pragma once
// A compact date picker: three read-only drop-down lists (year, month, day)
// separated by dashes, holding only the dates inside a range (local time).
#include <wx/datetime.h>
#include <wx/panel.h>

class wxComboBox;
class wxStaticText;

class wxDatePanel : public wxPanel {
public:
    enum { ID_YEAR = 10004, ID_MONTH = 10005, ID_DAY = 10006 };

    wxDatePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    wxDateTime GetTime();
    bool SetTime(const wxDateTime& time);
    void SetRange(const wxDateTime& start, const wxDateTime& end);
    bool Enable(bool enable = true) override;

    wxComboBox* GetYearList() const { return m_year; }
    wxComboBox* GetMonthList() const { return m_month; }
    wxComboBox* GetDayList() const { return m_day; }
    wxStaticText* GetFirstDash() const { return m_dash1; }
    wxStaticText* GetSecondDash() const { return m_dash2; }

    /// One second before 1970-01-01 00:00:00 UTC: the value of empty lists.
    static wxDateTime BeforeEpoch();

protected:
    void ResetDay(int year, int month, int day);
    void OnComboChanged(wxCommandEvent& event);
    void Relayout();
    void OnSize(wxCommandEvent& event);

private:
    /// Refills a list with first..last when it holds something else.
    static void Fill(wxComboBox* list, int first, int last, int (&listed)[2]);
    static int ReadNumber(const wxComboBox* list);

    wxStaticText* m_dash1 = nullptr;
    wxStaticText* m_dash2 = nullptr;
    wxComboBox* m_year = nullptr;
    wxComboBox* m_month = nullptr;
    wxComboBox* m_day = nullptr;
    wxDateTime m_start;
    wxDateTime m_end;
    int m_years[2] = {0, 0};
    int m_months[2] = {0, 0};
    int m_days[2] = {0, 0};
};
