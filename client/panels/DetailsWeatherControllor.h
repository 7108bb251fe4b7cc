#pragma once
// The weather controller: the three-day forecast card beside the weather picture.
#include <wx/event.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "DetailsWeatherDlg.h"

class DetailWeatherUser;
class wxWindow;

/// Shows the forecast card while the mouse rests on the weather picture or
/// on the card, and hides it otherwise (checked every second).
class DetailsWeatherControllor : public wxEvtHandler {
public:
    enum { ID_TIMER = 6005 };

    static DetailsWeatherControllor* GetInstance();
    ~DetailsWeatherControllor() override;

    /// Creates the hidden card as a child of `parent`, loads the forecast and
    /// starts the timer. Does nothing while a card exists: later forecasts
    /// neither reload nor recreate it. The card goes with its parent, and
    /// with it the user (the parent's window); the next Start makes a new one.
    void Start(wxWindow* parent, DetailWeatherUser* user);

    /// The card; null before Start or after its parent went away.
    DetailsWeatherDlg* GetCard() const { return m_card.get(); }
    /// One check of the mouse (the timer's tick).
    void CheckMouse();

private:
    DetailsWeatherControllor();
    void OnTimer(wxTimerEvent& event);

    wxTimer m_timer;
    wxWeakRef<DetailsWeatherDlg> m_card;
    DetailWeatherUser* m_user = nullptr;
};
