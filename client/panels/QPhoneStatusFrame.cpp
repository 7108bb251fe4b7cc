#include "QPhoneStatusFrame.h"

namespace {
QPhoneStatusFrame* current = nullptr;
}  // namespace

QPhoneStatusFrame::QPhoneStatusFrame(const wxString& url, int id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size)
    : wxFrame(nullptr, id, title, pos, size), m_url(url) {
    // Seam: the browser page that shows the address.
    current = this;
}

QPhoneStatusFrame::~QPhoneStatusFrame() {
    if (current == this) current = nullptr;
}

QPhoneStatusFrame* QPhoneStatusFrame::GetCurrent() {
    return current;
}
