#include "DetailsWeatherControllor.h"

#include <memory>

#include <wx/display.h>
#include <wx/utils.h>

#include "DAXCframe.h"
#include "DaxAppProxy.h"
#include "DaxMainFrame.h"
#include "DetailWeatherUser.h"
#include "WeatherCardPlacement.h"

namespace {
/// The visible main window through the host's top frame; null when any link is missing.
DAXCframe* VisibleMainWindow() {
    DaxAppProxy* app = GetDaxApp();
    auto* top = app ? dynamic_cast<DaxMainFrame*>(app->GetTopFrame()) : nullptr;
    return top ? top->GetMainFrame() : nullptr;
}
}  // namespace

DetailsWeatherControllor::DetailsWeatherControllor() : m_timer(this, ID_TIMER) {
    Bind(wxEVT_TIMER, &DetailsWeatherControllor::OnTimer, this, ID_TIMER);
}

DetailsWeatherControllor::~DetailsWeatherControllor() {
    if (m_timer.IsRunning()) m_timer.Stop();
}

DetailsWeatherControllor* DetailsWeatherControllor::GetInstance() {
    // Created on first use on the GUI thread; lives for the process.
    static DetailsWeatherControllor* instance = new DetailsWeatherControllor();
    return instance;
}

void DetailsWeatherControllor::Start(wxWindow* parent, DetailWeatherUser* user) {
    if (m_card) return;
    auto* card = new DetailsWeatherDlg(parent, wxID_ANY, wxDefaultPosition, wxSize(240, 170),
                                       wxNO_BORDER | wxFRAME_TOOL_WINDOW | wxFRAME_SHAPED);
    card->Hide();
    card->LoadWeather();
    m_card = card;
    m_user = user;
    m_timer.Start(1000, wxTIMER_CONTINUOUS);
}

void DetailsWeatherControllor::OnTimer(wxTimerEvent&) {
    CheckMouse();
}

void DetailsWeatherControllor::CheckMouse() {
    DetailsWeatherDlg* card = m_card.get();
    if (!card) {
        // The card went with its parent, and the user with it.
        m_user = nullptr;
        m_timer.Stop();
        return;
    }
    wxWindow* panel = card->GetParent();
    DAXCframe* main = VisibleMainWindow();
    if (!panel || !main || !m_user) return;

    const wxPoint mouse = wxGetMousePosition();
    if (main->IsMaximized() || main->IsIconized() || main->TestIsHiding()) {
        panel->SetCursor(wxCursor(wxCURSOR_HAND));
        card->Hide();
        return;
    }
    const bool onButton = m_user->GetWeatherRect().Contains(panel->ScreenToClient(mouse));
    // Where the card really is: the window manager may have placed it itself.
    const bool onCard = card->IsShown() && wxRect(card->ClientToScreen(wxPoint(0, 0)), card->GetSize()).Contains(mouse);
    if (!onButton && !onCard) {
        if (card->IsShown()) card->Hide();
        return;
    }
    const int displayWidth = wxDisplay(0u).GetGeometry().GetWidth();
    const wxPoint place = PlaceWeatherCard(displayWidth, main->GetRect(), card->GetSize().x, card->GetPosition());
    if (place != card->GetPosition()) card->Move(place);
    panel->SetCursor(wxCursor(wxCURSOR_HAND));
    if (!card->IsShown()) card->ShowWithoutActivating();
}
