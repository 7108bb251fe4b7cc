/*
 * Keeps a record of the open status frame in two file-level variables. The constructor sets them,
 * and closing or destruction clears them.
 */
#include "QPhoneStatusFrame.h"

wxIMPLEMENT_CLASS(QPhoneStatusFrame, QInfoFrame);

namespace {
QPhoneStatusFrame* current = nullptr;  // the open frame, not owned
bool isOpen = false;
}  // namespace

QPhoneStatusFrame::QPhoneStatusFrame(const wxString& url, int delay, const wxString& title, const wxPoint& pos,
                                     const wxSize& size)
    : QInfoFrame(url, delay, title, pos, size) {
    current = this;
    isOpen = true;
    Bind(wxEVT_CLOSE_WINDOW, &QPhoneStatusFrame::OnClose, this);
}

QPhoneStatusFrame::~QPhoneStatusFrame() {
    // Also when destroyed without being closed (the window manager's close-all).
    if (current == this) {
        current = nullptr;
        isOpen = false;
    }
}

QPhoneStatusFrame* QPhoneStatusFrame::GetCurrent() { return current; }

bool QPhoneStatusFrame::IsOpen() { return isOpen; }

void QPhoneStatusFrame::OnClose(wxCloseEvent&) {
    if (current == this) {
        isOpen = false;
        current = nullptr;
    }
    // Deletion is deferred by the toolkit, so the record is cleared above rather than left to the
    // destructor.
    Destroy();
}
