// The main panel's weather picture and its link to the weather page.
#include "BrowserAddress.h"
#include "ChatHelpers.h"
#include "DaxFrmMain.h"
#include "DaxJabberJob.h"
#include "DaxSkinResource.h"
#include "DetailsWeatherControllor.h"
#include "JabberEvent.h"
#include "MyWebManager.h"
#include "WeatherManager.h"
#include "WebPageAddress.h"

namespace {
/// The picture code of today's weather: "1" without a forecast, the night
/// code when the night has a text, else the day code.
wxString TodayPictureCode() {
    const wxArrayString* today = WeatherManager::GetInstance()->GetWeatherInfo("today");
    if (!today || today->GetCount() < 4) return "1";
    return (*today)[3].empty() ? (*today)[0] : (*today)[2];
}
}  // namespace

wxString DaxFrmMain::WeatherPageAddress(const wxString& page, const wxString& user) {
    return AddQueryValues(page, {{"username", user}});
}

void DaxFrmMain::OnWeatherCome(JabberEvent&) {
    const wxString code = TodayPictureCode();
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    if (skin->GetBitmapPath(code).empty()) return;
    SkinButton* button = m_renderer.GetSkinButton(ID_WEATHER);
    if (!button) return;
    button->SetBitmap(talvix::paint::kNormal, skin->GetBitmap(code));
    button->Show(true);
    DetailsWeatherControllor::GetInstance()->Start(this, this);
}

wxRect DaxFrmMain::GetWeatherRect() {
    SkinButton* button = m_renderer.GetSkinButton(ID_WEATHER);
    return button ? button->GetRect(wxSize(GetSize().x, 0)) : wxRect(0, 0, 0, 0);
}

void DaxFrmMain::OnWeatherButton(wxCommandEvent&) {
    // English pages for an English interface, the Chinese page otherwise.
    const bool english = GetCurrentLang() == "56";
    const wxString page =
        MyWebManager::GetInstance()->GetURL(english ? "moreweatherinfo_en" : "moreweatherinfo_cn", "", "", "");
    const wxString address = WeatherPageAddress(page, ParseName(DaxJabberJob::GetInstance()->GetMyJidWithResource()));
    if (!address.empty()) BrowserAddress::OpenInDesktopBrowser(address);
}
