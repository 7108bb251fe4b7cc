#pragma once
// A frame that shows a web address, at once or after a delay.
#include <memory>

#include <wx/frame.h>
#include <wx/timer.h>

class wxIEPanel;

/// A skinned browser frame titled "video list" for one address. With a
/// delay it stays hidden until the delay has passed, then loads and shows.
class QInfoFrame : public wxFrame {
public:
    static constexpr int kTimerId = 10002;

    QInfoFrame(const wxString& url, int delay, const wxString& title, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);
    ~QInfoFrame() override;
    const wxString& GetUrl() const { return m_url; }
    wxIEPanel* GetPage() const { return m_page; }

private:
    void OnTimer(wxTimerEvent& event);
    void OnSize(wxSizeEvent& event);

    wxString m_url;
    std::unique_ptr<wxTimer> m_timer;
    wxIEPanel* m_page = nullptr;  // child window

    wxDECLARE_CLASS(QInfoFrame);
};
