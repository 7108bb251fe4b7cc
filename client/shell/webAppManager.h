#pragma once
// Web applications of the client: a web page in a frame, a modal dialog or a tip.
#include <wx/string.h>

class wxWindow;

/// Opens web applications: the server's pushed ones and the menu's links.
class webAppManager {
public:
    static webAppManager* GetInstance();
    /// Opens `url` as `kind` ("frame", "modal" or "tip"; a tip closes after
    /// `delay` seconds) with `title`, `width` x `height` kept within the
    /// display; a tip belongs to `tipOwner` (the top window when null). Only
    /// http(s) addresses open; false for anything else or an unknown kind.
    bool ShowWeb(const wxString& kind, const wxString& url, const wxString& title, int width, int height, int delay,
                 wxWindow* tipOwner = nullptr);

private:
    webAppManager() = default;
};
