#include "WebInfoIEFrame.h"

namespace {
std::vector<WebInfoIEFrame::Request>& Requests() {
    static std::vector<WebInfoIEFrame::Request> requests;
    return requests;
}
}  // namespace

// Seam: the frame with its browser page is built with the work-area panels.
void WebInfoIEFrame::ShowPage(const wxString& title, const wxString& address) {
    Requests().push_back({title, address});
}

const std::vector<WebInfoIEFrame::Request>& WebInfoIEFrame::GetRequests() {
    return Requests();
}

void WebInfoIEFrame::ClearRequests() {
    Requests().clear();
}
