#pragma once
// The remembered place and size of the main window.
#include <wx/gdicmn.h>

/// Remembers where the user left the main window, in the core's settings.
class DaxZoomConfig {
public:
    static DaxZoomConfig* GetInstance();
    /// Forgets the instance (shut-down); the values stay in the settings.
    static void Release();

    void SaveMainSize(const wxSize& size);
    void SaveMainPos(const wxPoint& pos);
    /// wxDefaultSize / wxDefaultPosition when nothing is remembered.
    wxSize GetMainSize() const;
    wxPoint GetMainPos() const;

private:
    DaxZoomConfig() = default;
};
