/*
 * Turns three drop-down lists into a date limited to a range. Every change that refills the lists
 * ends in ResetDay: SetRange stores the limits and calls SetTime, SetTime splits the date into
 * local parts, and a new year or month choice reaches it through OnComboChanged. ResetDay corrects
 * the numbers against m_start and m_end, refills a list only where its span changed, and shows the
 * result. The lists hold the chosen date themselves, so GetTime reads their text back.
 */
#include "wxDatePanel.h"

#include <ctime>

#include <wx/combobox.h>
#include <wx/stattext.h>

namespace {
// Local date parts straight from the C library: wx treats the time value -1
// (the panel's starting value) specially, with a time zone it caches.
struct tm LocalParts(const wxDateTime& when) {
    // wxDateTime counts milliseconds, so the starting value -1000 becomes second -1.
    const time_t t = static_cast<time_t>((when.GetValue() / 1000).GetValue());
    struct tm parts {};
    localtime_r(&t, &parts);
    return parts;
}
}  // namespace

wxDatePanel::wxDatePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxNO_BORDER | wxTAB_TRAVERSAL, wxASCII_STR(wxPanelNameStr)) {
    auto makeList = [this](int listId) {
        auto* list = new wxComboBox(this, listId, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                    wxCB_READONLY | wxCB_DROPDOWN);
        list->Bind(wxEVT_COMBOBOX, &wxDatePanel::OnComboChanged, this);
        return list;
    };
    m_year = makeList(ID_YEAR);
    m_month = makeList(ID_MONTH);
    m_day = makeList(ID_DAY);
    m_dash1 = new wxStaticText(this, wxID_ANY, "-");
    m_dash2 = new wxStaticText(this, wxID_ANY, "-");
    Relayout();
    // The lists must exist by now. They are still empty, so GetTime gives BeforeEpoch, which
    // equals the start and counts as inside the range; ResetDay then fills them for the first
    // time.
    SetRange(BeforeEpoch(), wxDateTime(static_cast<time_t>(wxDateTime::Now().GetTicks())));
}

wxDateTime wxDatePanel::BeforeEpoch() {
    // Given in milliseconds because the time_t constructor takes -1 for an invalid date.
    return wxDateTime(wxLongLong(-1000));
}

void wxDatePanel::Relayout() {
    if (!m_year || !m_month || !m_day || !m_dash1 || !m_dash2) return;
    // The 20 pixels go to the dashes and gaps. A panel 200 wide gives a = 60: year at 0, dash at
    // 63, month at 71, dash at 134, day at 140, ending at 200.
    const int a = (GetSize().x - 20) / 3;
    m_year->SetSize(0, 0, a, 20, wxSIZE_AUTO);
    m_dash1->SetSize(a + 3, 0, 5, 20, wxSIZE_AUTO);
    m_month->SetSize(a + 11, 0, a, 20, wxSIZE_AUTO);
    m_dash2->SetSize(2 * a + 14, 0, 5, 20, wxSIZE_AUTO);
    m_day->SetSize(2 * a + 20, 0, a, 20, wxSIZE_AUTO);
}

void wxDatePanel::OnSize(wxCommandEvent& event) {
    Relayout();
    event.Skip();
}

int wxDatePanel::ReadNumber(const wxComboBox* list) {
    long value = 0;
    // 0 stands for "no number", which no list offers as a year, month or day; GetTime and ResetDay
    // rely on that.
    if (!list->GetValue().ToLong(&value)) return 0;
    return static_cast<int>(value);
}

wxDateTime wxDatePanel::GetTime() {
    const int year = ReadNumber(m_year);
    const int month = ReadNumber(m_month);
    const int day = ReadNumber(m_day);
    wxDateTime result = BeforeEpoch();
    // The month is checked before the day, since GetNumberOfDays needs a valid month to look up.
    if (year > 0 && month > 0 && day > 0 && month <= 12 &&
        day <= wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year)) {
        // That date at the starting value's local time of day.
        struct tm parts = LocalParts(result);
        parts.tm_year = year - 1900;
        parts.tm_mon = month - 1;
        parts.tm_mday = day;
        // Lets mktime work out daylight saving for the chosen date instead of keeping the flag of
        // the starting value.
        parts.tm_isdst = -1;
        // -1 is also the valid answer for the starting value itself.
        const time_t t = mktime(&parts);
        result = wxDateTime(wxLongLong(static_cast<long long>(t)) * 1000);
    }
    return result;
}

bool wxDatePanel::SetTime(const wxDateTime& time) {
    const struct tm parts = LocalParts(time);
    ResetDay(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return true;
}

void wxDatePanel::SetRange(const wxDateTime& start, const wxDateTime& end) {
    // Both limits are stored before SetTime, because ResetDay reads them from the members.
    m_start = start;
    m_end = end;
    wxDateTime current = GetTime();
    if (!current.IsBetween(start, end)) current = start;
    SetTime(current);
}

bool wxDatePanel::Enable(bool enable) {
    for (wxWindow* child : {static_cast<wxWindow*>(m_year), static_cast<wxWindow*>(m_month),
                            static_cast<wxWindow*>(m_day), static_cast<wxWindow*>(m_dash1),
                            static_cast<wxWindow*>(m_dash2)})
        if (child) child->Enable(enable);
    return wxPanel::Enable(enable);
}

void wxDatePanel::Fill(wxComboBox* list, int first, int last, int (&listed)[2]) {
    // An unchanged span keeps its entries. Clear drops the selection too, so ResetDay sets the
    // value after each call.
    if (listed[0] == first && listed[1] == last) return;
    list->Clear();
    for (int n = first; n <= last; ++n) list->Append(wxString::Format("%d", n));
    listed[0] = first;
    listed[1] = last;
}

// A negative argument means "keep what the list shows". The order matters: the year is settled
// first, then the month, then the length of that month, and the day last, as each limit depends on
// the parts before it.
void wxDatePanel::ResetDay(int year, int month, int day) {
    const struct tm s = LocalParts(m_start);
    const struct tm e = LocalParts(m_end);
    const int sYear = s.tm_year + 1900, sMonth = s.tm_mon + 1, sDay = s.tm_mday;
    const int eYear = e.tm_year + 1900, eMonth = e.tm_mon + 1, eDay = e.tm_mday;
    if (year < 0) year = ReadNumber(m_year);
    if (month < 0) month = ReadNumber(m_month);
    if (day < 0) day = ReadNumber(m_day);

    // A year on either side of the range goes to the start year: with 2020 to 2024, 2030 becomes
    // 2020.
    if (year < sYear || year > eYear) year = sYear;
    if (year == sYear && month < sMonth) month = sMonth;
    if (year == eYear && month > eMonth) month = eMonth;
    // Month 0 or 13 from a list that held no number falls back as the lists do.
    if (month < 1) month = 1;
    if (month > 12) month = 12;
    const int monthDays = wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year);
    // A day the month lacks becomes the 1st, not the last: going from 31 January to February gives
    // 1 February, unless the range limits below move it.
    if (day > monthDays) day = 1;
    if (year == sYear && month == sMonth && day < sDay) day = sDay;
    if (year == eYear && month == eMonth && day > eDay) day = eDay;
    if (day < 1) day = 1;

    Fill(m_year, sYear, eYear, m_years);
    m_year->SetValue(wxString::Format("%d", year));

    // When start and end share a year (or month), the start's rule fills the list.
    int firstMonth = 1, lastMonth = 12;
    if (year == sYear) {
        firstMonth = sMonth;
    } else if (year == eYear) {
        lastMonth = eMonth;
    }
    Fill(m_month, firstMonth, lastMonth, m_months);
    m_month->SetValue(wxString::Format("%d", month));

    int firstDay = 1, lastDay = monthDays;
    if (year == sYear && month == sMonth) {
        firstDay = sDay;
    } else if (year == eYear && month == eMonth) {
        lastDay = eDay;
    }
    Fill(m_day, firstDay, lastDay, m_days);
    m_day->SetValue(wxString::Format("%d", day));
}

void wxDatePanel::OnComboChanged(wxCommandEvent& event) {
    // Only the year and month decide what the other lists may hold, so a new day needs no refill.
    if (event.GetId() == ID_YEAR || event.GetId() == ID_MONTH) ResetDay(-1, -1, -1);
}
