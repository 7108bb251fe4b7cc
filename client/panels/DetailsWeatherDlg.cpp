/*
 * Draws a small forecast card and opens two weather pages from its links. The constructors fill
 * the city and three days with placeholders, LoadWeather replaces what the WeatherManager can
 * supply, and OnPaint draws whatever is stored at that moment. The skin picture serves twice: its
 * transparent colour cuts the window's outline, and the picture itself is painted as the
 * background. The links build their address at the click, so they use the current language and
 * user name.
 */
#include "DetailsWeatherDlg.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include "BrowserAddress.h"
#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "DaxSkinResource.h"
#include "DaxWindowManager.h"
#include "MyWebManager.h"
#include "QBitmapButton.h"
#include "WeatherManager.h"
#include "WebPageAddress.h"
#include "wxLinkText.h"

wxIMPLEMENT_DYNAMIC_CLASS(DetailsWeatherDlg, wxDialog);

namespace {
// Magenta marks the parts of the background picture that lie outside the card's outline.
const wxColour kTransparent(255, 0, 255);
// The order matters: key i fills m_days[i], and OnPaint draws index 0 as today.
const char* const kDayKeys[DetailsWeatherDlg::kDays] = {"today", "tomorrow", "aftertomorrow"};

wxLinkText* MakeLink(wxWindow* parent, int id, const wxString& label, const wxPoint& pos, const wxSize& size) {
    auto* link = new wxLinkText(parent, id, label, pos, size, wxBORDER_NONE | wxTRANSPARENT_WINDOW | wxTAB_TRAVERSAL,
                                "staticText");
    link->SetNormalColour(wxColour(22, 112, 235));
    link->SetMouseOverColour(wxColour(0, 0, 255));
    link->SetMousePressedColour(wxColour(0, 0, 255));
    return link;
}

wxString OwnUserName() {
    return ParseName(DaxJabberJob::GetInstance()->GetMyJidWithResource());
}
}  // namespace

// Used by wxWidgets' run-time class creation. No window or link is created here, so m_moreWeather
// stays null, which the destructor relies on.
DetailsWeatherDlg::DetailsWeatherDlg() {
    SetPlaceholders();
}

DetailsWeatherDlg::DetailsWeatherDlg(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, wxEmptyString, pos, size, style, "dialog") {
    SetPlaceholders();
    m_correctLocation = MakeLink(this, ID_CORRECT_LOCATION, _("Correct location"), wxPoint(10, 150), wxSize(90, 18));
    m_moreWeather = MakeLink(this, ID_MORE_WEATHER, _("More weather"), wxPoint(160, 150), wxSize(80, 18));
    DaxWindowManager::Get()->Register(this);  // ignored: the card has a parent

    const wxBitmap background = DaxSkinResource::GetInstance()->GetBitmap("details_weather_dlg_background");
    if (background.IsOk()) ShapeWindow(background);
    // GTK sends no erase events: everything is drawn in the paint handler.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &DetailsWeatherDlg::OnPaint, this);
    Bind(wxEVT_BUTTON, &DetailsWeatherDlg::OnMoreWeather, this, ID_MORE_WEATHER);
    Bind(wxEVT_BUTTON, &DetailsWeatherDlg::OnCorrectLocation, this, ID_CORRECT_LOCATION);
}

DetailsWeatherDlg::~DetailsWeatherDlg() {
    // Only the full constructor registers the card, and a link pointer that is set shows that it
    // ran.
    if (m_moreWeather) DaxWindowManager::Get()->UnRegister(this);
}

void DetailsWeatherDlg::SetPlaceholders() {
    m_city = _("Beijing");
    // The codes are the first part of skin picture names: "1" leads to "1_big" and "1_small".
    const wxString codes[kDays] = {"1", "5", "1"};
    const wxString texts[kDays] = {_("sunny"), _("cloudy"), _("sunny")};
    const wxString temperatures[kDays] = {wxString::FromUTF8("25℃~30℃"), wxString::FromUTF8("23℃~27℃"),
                                          wxString::FromUTF8("25℃~29℃")};
    for (int i = 0; i < kDays; ++i) m_days[i] = Day{codes[i], texts[i], temperatures[i], _("no wind")};
}

void DetailsWeatherDlg::LoadWeather() {
    WeatherManager* weather = WeatherManager::GetInstance();
    if (!weather->GetCity().empty()) m_city = weather->GetCity();
    for (int i = 0; i < kDays; ++i) {
        const wxArrayString* info = weather->GetWeatherInfo(kDayKeys[i]);
        // Entries up to index 7 are read below, so a shorter list is skipped and that day keeps
        // its earlier values.
        if (!info || info->GetCount() < 8) continue;
        // A text in entry 3 selects the night pair, entries 2 and 3; otherwise the day pair, 0 and
        // 1, is used. Temperature and wind come from entries 6 and 7 in both cases.
        const bool night = !(*info)[3].empty();
        m_days[i].code = night ? (*info)[2] : (*info)[0];
        m_days[i].text = night ? (*info)[3] : (*info)[1];
        m_days[i].temperature = (*info)[6];
        m_days[i].wind = (*info)[7];
    }
    Refresh(false);
}

void DetailsWeatherDlg::ShapeWindow(const wxBitmap& background) {
    const wxSize size = GetClientSize();
    // Without a client area there is nothing to cut, and the window keeps its plain shape.
    if (size.x <= 0 || size.y <= 0) return;
    const wxPoint origin = GetClientAreaOrigin();
    const wxRegion region = CreateRgnFromBitmap(background, kTransparent, wxRect(origin, size));
    // An empty region would reset the shape instead of cutting it, so it is not applied.
    if (!region.IsEmpty()) SetShape(region);
}

// Repaints the whole card from m_days, today's details above and a row of three columns below.
// Missing pictures are left out and count as size 0 in the layout.
void DetailsWeatherDlg::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    const wxBitmap background = skin->GetBitmap("details_weather_dlg_background");
    if (background.IsOk()) dc.DrawBitmap(background, 0, 0, false);

    const wxBitmap big = skin->GetBitmap(m_days[0].code + "_big");
    if (big.IsOk()) dc.DrawBitmap(big, 6, 2, true);

    dc.SetFont(wxFont(9, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The other texts follow the measured city name. With a city 40 wide and 15 high, the
    // temperature starts at 40 + 111 = 151, a gap of 5 after the name, the weather text at y 15 +
    // 17 = 32 and the wind at y 2 * 15 + 22 = 52.
    const wxSize city = dc.GetTextExtent(m_city);
    dc.DrawText(m_city, 106, 12);
    dc.DrawText(m_days[0].temperature, city.x + 111, 12);
    dc.DrawText(m_days[0].text, 106, city.y + 17);
    // The stored wind stays cut, as it was drawn.
    if (m_days[0].wind.length() > kWindLength) m_days[0].wind.Truncate(kWindLength);
    dc.DrawText(m_days[0].wind, 106, 2 * city.y + 22);

    // The row starts 9 below the height of the large picture: at 69 for a height of 60, at 9
    // without a picture.
    const int y0 = (big.IsOk() ? big.GetHeight() : 0) + 9;
    const wxBitmap todaySmall = skin->GetBitmap(m_days[0].code + "_small");
    const int w0 = todaySmall.IsOk() ? todaySmall.GetWidth() : 0;
    const int h0 = todaySmall.IsOk() ? todaySmall.GetHeight() : 0;
    const int iconX[kDays] = {2, 82, 164};
    // Today's small picture sets the label offsets for all columns. A width of 30 gives 29, 109
    // and 191, each 3 left of the right edge of an icon that wide, so the small pictures should
    // share one size. The same holds for h0 and the temperature line.
    const int labelX[kDays] = {w0 - 1, w0 + 79, w0 + 161};
    const int temperatureX[kDays] = {8, 88, 170};
    const wxString labels[kDays] = {_("today"), _("tomor"), _("after")};
    for (int i = 0; i < kDays; ++i) {
        const wxBitmap small = skin->GetBitmap(m_days[i].code + "_small");
        if (small.IsOk()) dc.DrawBitmap(small, iconX[i], y0, true);
        dc.DrawText(labels[i], labelX[i], y0 + 10);
        dc.DrawText(m_days[i].temperature, temperatureX[i], y0 + h0);
    }
}

wxString DetailsWeatherDlg::MoreWeatherAddress() {
    MyWebManager* web = MyWebManager::GetInstance();
    // An English interface takes the English page only, even when that is not configured.
    const wxString page =
        GetCurrentLang().CmpNoCase("56") == 0 ? web->GetURL("moreweatherinfo_en", "", "", "")
                                              : web->GetURL("moreweatherinfo_cn", "", "", "");
    return AddQueryValues(page, {{"username", OwnUserName()}});
}

wxString DetailsWeatherDlg::CorrectLocationAddress() {
    // The same page is asked for in every language; the langid value tells the page which one is
    // in use.
    const wxString page = MyWebManager::GetInstance()->GetURL("location_cn", "", "", "");
    return AddQueryValues(page, {{"username", OwnUserName()}, {"langid", GetCurrentLang()}});
}

void DetailsWeatherDlg::OnMoreWeather(wxCommandEvent&) {
    const wxString address = MoreWeatherAddress();
    // Without a configured page the click does nothing.
    if (!address.empty()) BrowserAddress::OpenInDesktopBrowser(address);
}

void DetailsWeatherDlg::OnCorrectLocation(wxCommandEvent&) {
    const wxString address = CorrectLocationAddress();
    if (!address.empty()) BrowserAddress::OpenInDesktopBrowser(address);
}
