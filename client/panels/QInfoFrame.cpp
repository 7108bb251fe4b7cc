/*
 * Hosts a browser page in a skinned frame and loads its address either in the constructor or when
 * a one-shot timer fires. Both paths navigate first and show the frame afterwards. The destructor
 * takes back the registrations with the window manager and the skin engine.
 */
#include "QInfoFrame.h"

#include <wx/intl.h>

#include "DaxWindowManager.h"
#include "SkinWindowEngine.h"
#include "wxIEPanel.h"

wxIMPLEMENT_CLASS(QInfoFrame, wxFrame);

QInfoFrame::QInfoFrame(const wxString& url, int delay, const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE), m_url(url) {
    m_timer = std::make_unique<wxTimer>(this, kTimerId);
    m_page = new wxIEPanel(this, -1, wxDefaultPosition, wxDefaultSize, 0, "panel");
    SetLabel(_("video list"));
    SkinWindowEngine::Get()->Attach(this, "Vedio_Frame", 2, 0);
    Bind(wxEVT_TIMER, &QInfoFrame::OnTimer, this, kTimerId);
    Bind(wxEVT_SIZE, &QInfoFrame::OnSize, this);
    if (delay > 0) {
        // A delay of 500 leaves the frame hidden for 500 ms until OnTimer loads and shows it; zero
        // or a negative delay loads at once.
        m_timer->StartOnce(delay);
    } else {
        m_page->OnNavigate(m_url);
        Show();
    }
    DaxWindowManager::Get()->Register(this);
}

QInfoFrame::~QInfoFrame() {
    m_timer->Stop();
    DaxWindowManager::Get()->UnRegister(this);
    SkinWindowEngine::Get()->Detach(this);
}

void QInfoFrame::OnTimer(wxTimerEvent& event) {
    event.Skip();
    m_page->SetSize(GetSize());
    m_page->OnNavigate(m_url);
    Show();
}

void QInfoFrame::OnSize(wxSizeEvent& event) {
    if (m_page) m_page->SetSize(0, 0, GetClientSize().x, GetClientSize().y);
    event.Skip();
}
