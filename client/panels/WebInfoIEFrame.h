#pragma once
// The web-information frame: a server page in a frame of its own.
#include <vector>

#include <wx/string.h>

/// Shows a server page with a title, centred on the screen. Until the frame
/// itself is built, each request is recorded (GetRequests).
class WebInfoIEFrame {
public:
    struct Request {
        wxString title;
        wxString address;
    };
    /// Shows `address` under `title`, asking for the user's attention.
    static void ShowPage(const wxString& title, const wxString& address);
    static const std::vector<Request>& GetRequests();
    static void ClearRequests();
};
