// The date panel: lists limited to a range, in the local time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <wx/combobox.h>
#include <wx/stattext.h>

#include "controls_fixture.h"
#include "wxDatePanel.h"

using talvix::test::ControlsTest;

namespace {
/// Sets TZ for one test and restores it.
class TimeZone {
public:
    explicit TimeZone(const char* tz) {
        // The old value is copied at once, because setenv may invalidate the pointer from getenv.
        // m_had tells a variable that was unset from one that was set but empty.
        if (const char* old = getenv("TZ")) m_old = old, m_had = true;
        setenv("TZ", tz, 1);
        // The C library keeps its own idea of the zone, and tzset makes it read TZ again.
        tzset();
    }
    ~TimeZone() {
        if (m_had) setenv("TZ", m_old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
private:
    std::string m_old;
    bool m_had = false;
};

// wxAtoi gives 0 for text that is not a number, so a stray entry shows up as a mismatch.
std::vector<int> Items(const wxComboBox* list) {
    std::vector<int> out;
    for (unsigned i = 0; i < list->GetCount(); ++i) out.push_back(wxAtoi(list->GetString(i)));
    return out;
}

// Both ends are included: Range(3, 5) is 3, 4, 5. A first above last gives an empty list.
std::vector<int> Range(int first, int last) {
    std::vector<int> out;
    for (int n = first; n <= last; ++n) out.push_back(n);
    return out;
}

wxString Shown(wxDatePanel* p) {
    return p->GetYearList()->GetValue() + "-" + p->GetMonthList()->GetValue() + "-" + p->GetDayList()->GetValue();
}

// SetStringSelection sends no event, so the one a user's choice would cause is built by hand to
// make the panel refill its lists. The ASSERT leaves only this helper; the calling test runs on.
void Choose(wxComboBox* list, const wxString& value) {
    ASSERT_TRUE(list->SetStringSelection(value)) << value;
    wxCommandEvent event(wxEVT_COMBOBOX, list->GetId());
    event.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(event);
}
}  // namespace

TEST_F(ControlsTest, DatePanelStartsAtTheRangeStartEastAndWestOfGreenwich) {
    const int thisYear = wxDateTime::Now().GetYear();
    // In TZ strings the sign is reversed: "EAST-3" is three hours ahead of UTC and "WEST+5" five
    // behind. The range starts just before the epoch, so it is still 31 December 1969 in UTC but
    // already 1 January 1970 further east.
    const struct {
        const char* tz;
        const char* shown;
        int firstYear;
    } cases[] = {{"EAST-3", "1970-1-1", 1970}, {"WEST+5", "1969-12-31", 1969}, {"UTC0", "1969-12-31", 1969}};
    for (const auto& c : cases) {
        // The zone is set before the panel is made and restored at the end of each pass, so the
        // panel must be built and read within the pass.
        TimeZone zone(c.tz);
        auto* dates = new wxDatePanel(panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 24));
        EXPECT_EQ(c.shown, Shown(dates)) << c.tz;
        EXPECT_EQ(Range(c.firstYear, thisYear), Items(dates->GetYearList())) << c.tz;
        const wxDateTime t = dates->GetTime();
        EXPECT_EQ(wxDatePanel::BeforeEpoch(), t) << "the range start reads back exactly";
        dates->Destroy();
    }
}

TEST_F(ControlsTest, DatePanelListsFollowTheRange) {
    for (const char* tz : {"EAST-9", "WEST+7"}) {
        SCOPED_TRACE(tz);
        TimeZone zone(tz);
        auto* dates = new wxDatePanel(panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 24));
        const wxDateTime start(15, wxDateTime::Mar, 2010, 12, 0, 0);
        const wxDateTime end(20, wxDateTime::Aug, 2012, 12, 0, 0);
        dates->SetRange(start, end);
        EXPECT_EQ("2010-3-15", Shown(dates)) << "the current value lies outside: the range start";

        Choose(dates->GetYearList(), "2010");
        // 2010 is the start year, so months begin at 3, and March is the start month, so its days
        // begin at 15.
        EXPECT_EQ(Range(3, 12), Items(dates->GetMonthList()));
        EXPECT_EQ(Range(15, 31), Items(dates->GetDayList()));
        Choose(dates->GetYearList(), "2012");
        // 2012 is the end year: months stop at 8, and once August is chosen the days stop at 20.
        EXPECT_EQ(Range(1, 8), Items(dates->GetMonthList()));
        Choose(dates->GetMonthList(), "8");
        EXPECT_EQ(Range(1, 20), Items(dates->GetDayList()));

        // 2011 lies wholly inside the range, so only the calendar limits the lists; February then
        // has 28 days.
        dates->SetTime(wxDateTime(30, wxDateTime::Jan, 2011));
        EXPECT_EQ("2011-1-30", Shown(dates));
        Choose(dates->GetMonthList(), "2");
        EXPECT_EQ("2011-2-1", Shown(dates)) << "30 February becomes the 1st";
        EXPECT_EQ(Range(1, 28), Items(dates->GetDayList()));
        const wxDateTime t = dates->GetTime();
        EXPECT_EQ(2011, t.GetYear());
        EXPECT_EQ(wxDateTime::Feb, t.GetMonth());
        EXPECT_EQ(1, t.GetDay());

        // A day past the end in the end month is pulled back to the last allowed day, 25 to 20,
        // unlike a year outside the range, which falls back to the start.
        dates->SetTime(wxDateTime(25, wxDateTime::Aug, 2012));
        EXPECT_EQ("2012-8-20", Shown(dates));
        dates->SetTime(wxDateTime(1, wxDateTime::Jan, 2020));
        EXPECT_EQ("2010-3-15", Shown(dates)) << "a year outside becomes the start year";
        dates->Destroy();
    }
}

TEST_F(ControlsTest, DatePanelLayoutAndEnable) {
    auto* dates = new wxDatePanel(panel, wxID_ANY, wxPoint(0, 0), wxSize(110, 24));
    // These positions belong to a width of 110; from left to right they run year 0, dash 33, month
    // 41, dash 74, day 80.
    EXPECT_EQ(0, dates->GetYearList()->GetPosition().x);
    EXPECT_EQ(41, dates->GetMonthList()->GetPosition().x);
    EXPECT_EQ(80, dates->GetDayList()->GetPosition().x);
    EXPECT_EQ(33, dates->GetFirstDash()->GetPosition().x);
    EXPECT_EQ(74, dates->GetSecondDash()->GetPosition().x);
    dates->Enable(false);
    EXPECT_FALSE(dates->GetYearList()->IsEnabled());
    // IsThisEnabled reads the window's own flag, whereas IsEnabled is also false when only a
    // parent is disabled.
    EXPECT_FALSE(dates->GetSecondDash()->IsThisEnabled());
    EXPECT_FALSE(dates->IsThisEnabled());
    dates->Enable(true);
    EXPECT_TRUE(dates->GetDayList()->IsEnabled());
}
