#include "QInfoFrame.h"

QInfoFrame::QInfoFrame(const wxString& url, int, const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, pos, size), m_url(url) {
    // Seam: the browser page navigates to the address (the delay with it).
    Show();
}
