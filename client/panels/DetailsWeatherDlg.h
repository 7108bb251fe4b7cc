#pragma once
// The three-day weather card beside the main window.
#include <wx/dialog.h>

class wxLinkText;
class wxPaintEvent;

/// A borderless card shaped by its skin picture: the city, today's weather
/// with a large picture, and small columns for today, tomorrow and the day
/// after. Two links open the weather pages in the desktop's browser.
class DetailsWeatherDlg : public wxDialog {
public:
    enum { ID_MORE_WEATHER = 7001, ID_CORRECT_LOCATION = 7002 };
    /// The longest wind text drawn (and kept).
    static constexpr size_t kWindLength = 14;

    DetailsWeatherDlg();
    DetailsWeatherDlg(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);
    ~DetailsWeatherDlg() override;

    /// Takes the forecast of the IM core; days it lacks keep what they had.
    void LoadWeather();

    struct Day {
        wxString code;
        wxString text;
        wxString temperature;
        wxString wind;
    };
    static constexpr int kDays = 3;
    const wxString& GetCity() const { return m_city; }
    const Day& GetDay(int index) const { return m_days[index]; }

    /// The "More weather" and "Correct location" addresses, empty when the
    /// server configured none.
    static wxString MoreWeatherAddress();
    static wxString CorrectLocationAddress();

private:
    void SetPlaceholders();
    void OnPaint(wxPaintEvent& event);
    void OnMoreWeather(wxCommandEvent& event);
    void OnCorrectLocation(wxCommandEvent& event);
    void ShapeWindow(const wxBitmap& background);

    wxString m_city;
    Day m_days[kDays];
    wxLinkText* m_correctLocation = nullptr;
    wxLinkText* m_moreWeather = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(DetailsWeatherDlg);
};
