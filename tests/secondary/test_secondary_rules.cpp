// Rules of the secondary windows that need no window: where the weather card
// goes, how page addresses take their values, what a forecast reply carries.
#include <gtest/gtest.h>

#include "WeatherCardPlacement.h"
#include "WeatherManager.h"
#include "WebPageAddress.h"
#include "wxXml2.h"

// With a 1280 wide display the middle is 640. A window left of it gets the card at its last
// column, so x 100 and width 300 give 100 + 300 - 1 = 399. One right of it gets the card flush
// against its left edge, so 900 - 240 = 660. The card's y is the window's y.
TEST(WeatherCardPlacement, FollowsTheMainWindowsHalfOfTheDisplay) {
    const wxPoint kept(7, 9);
    struct Case {
        const char* name;
        wxRect main;
        wxPoint expected;
    };
    // Display 1280 wide, card 240 wide.
    const Case cases[] = {
        {"left half: overlaps the right edge by one", {100, 50, 300, 600}, {399, 50}},
        {"at x 0", {0, 0, 300, 600}, {299, 0}},
        {"just left of the middle", {639, 20, 300, 600}, {938, 20}},
        {"exactly the middle keeps its place", {640, 20, 300, 600}, kept},
        {"right half: touches the left edge", {900, 30, 300, 600}, {660, 30}},
        {"right half just past the middle", {641, 30, 300, 600}, {401, 30}},
        {"beyond the display keeps its place", {1280, 30, 300, 600}, kept},
        {"negative x counts as left", {-50, 10, 300, 600}, {249, 10}},
    };
    // The name of the case is printed on a mismatch, since the rectangles alone would not tell
    // which row failed.
    for (const Case& c : cases) EXPECT_EQ(PlaceWeatherCard(1280, c.main, 240, kept), c.expected) << c.name;
    // A card that would start at x <= 0 keeps its place.
    EXPECT_EQ(PlaceWeatherCard(400, wxRect(240, 0, 100, 100), 240, kept), kept);
    // Here the middle is 200, so both windows lie in the right half. 240 - 240 = 0 is refused,
    // while 241 - 240 = 1 is the smallest x accepted.
    EXPECT_EQ(PlaceWeatherCard(400, wxRect(241, 0, 100, 100), 240, kept), wxPoint(1, 0));
}

// The separator depends on the page: "?" when it has no query, "&" after an existing one, and
// nothing more after a bare "?". An empty page stays empty instead of becoming a lone query.
TEST(WebPageAddress, ValuesAreEncodedAndGoBeforeAnyFragment) {
    struct Case {
        const char* page;
        const char* expected;
    };
    // In the last row the "?" stands behind the "#", so it belongs to the fragment and must not be
    // taken for the start of a query.
    const Case cases[] = {
        {"", ""},
        {"https://w.example.org/more", "https://w.example.org/more?username=a%26b&langid=56"},
        {"https://w.example.org/more?city=1", "https://w.example.org/more?city=1&username=a%26b&langid=56"},
        {"https://w.example.org/more?", "https://w.example.org/more?username=a%26b&langid=56"},
        {"https://w.example.org/more#top", "https://w.example.org/more?username=a%26b&langid=56#top"},
        {"https://w.example.org/m?x=1#a?b", "https://w.example.org/m?x=1&username=a%26b&langid=56#a?b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddQueryValues(c.page, {{"username", "a&b"}, {"langid", "56"}}), wxString(c.expected)) << c.page;
}

TEST(WeatherReply, CarriesCityTemperatureAndWind) {
    WeatherManager* weather = WeatherManager::GetInstance();
    // The manager is a singleton, so a forecast left by another test would otherwise show through
    // here.
    weather->Clear();
    wxXml2Document doc;
    ASSERT_TRUE(doc.LoadFromString(
        "<query city='Springfield'><day name='today' code='3' text='Cloudy' temp='4~9' wind='North 3'/>"
        "<day name='tomorrow' code='5' text='Rain'/></query>"));
    ASSERT_TRUE(weather->TakeReply(doc.GetRoot()));
    EXPECT_EQ(weather->GetCity(), "Springfield");
    const wxArrayString* today = weather->GetWeatherInfo("today");
    ASSERT_NE(today, nullptr);
    // A day's record has eight entries, with the temperature at index 6 and the wind at index 7.
    // Tomorrow gives no temperature, and its entry is then an empty string.
    ASSERT_EQ(today->GetCount(), 8u);
    EXPECT_EQ((*today)[6], "4~9");
    EXPECT_EQ((*today)[7], "North 3");
    EXPECT_EQ((*weather->GetWeatherInfo("tomorrow"))[6], "");

    // Over-long texts refuse the reply whole; the forecast stays.
    const wxString longText(wxUniChar('x'), 201);
    // The 201 characters sit in the city, the wind and the temperature in turn, so each of these
    // limits is tried alone.
    for (const wxString& bad : {"<query city='" + longText + "'><day name='today' code='1' text='a'/></query>",
                                "<query><day name='today' code='1' text='a' wind='" + longText + "'/></query>",
                                "<query><day name='today' code='1' text='a' temp='" + longText + "'/></query>"}) {
        wxXml2Document other;
        ASSERT_TRUE(other.LoadFromString(bad));
        EXPECT_FALSE(weather->TakeReply(other.GetRoot()));
        // The city of the earlier reply proves that a refused one is not taken over in part.
        EXPECT_EQ(weather->GetCity(), "Springfield");
    }
    weather->Clear();
}
