/*
 * Opens a non-empty address in a new parentless browser window; the last two arguments are
 * ignored.
 */
#include "ShowBrowserFrame.h"

#include "wxIEFrame.h"

wxIEFrame* ShowBrowserFrame(const wxString& title, const wxString& address, const wxSize& size, const wxSize&, int) {
    if (address.empty()) return nullptr;
    auto* frame = new wxIEFrame(address, nullptr, wxID_ANY, title, wxDefaultPosition, size);
    frame->Show();
    return frame;
}
