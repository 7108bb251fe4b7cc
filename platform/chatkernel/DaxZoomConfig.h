#pragma once
// The remembered place and size of the main window.
#include <wx/gdicmn.h>

/// Remembers where the user left the main window, in the core's settings.
class DaxZoomConfig {
public:
    static DaxZoomConfig* GetInstance();
    /// Forgets the instance (shut-down); the values stay in the settings.
    static void Release();

    /// Either coordinate of a position that was never stored.
    static constexpr int kNoPosition = -1000;

    /// False when the settings that keep the values cannot be read.
    bool IsOk() const;
    /// Keeps `size` with the size of the work area it was chosen on.
    void SaveMainSize(const wxSize& size, const wxSize& workArea);
    void SaveMainPos(const wxPoint& pos);
    /// The size kept for a work area of `workArea`'s size; wxDefaultSize
    /// when none is remembered or it was chosen on a work area of another
    /// size (a size made for a small screen is no choice on a large one).
    wxSize GetMainSize(const wxSize& workArea) const;
    /// (kNoPosition, kNoPosition) when no position is remembered; any other
    /// value, negative ones included, is a place the window stood.
    wxPoint GetMainPos() const;

private:
    DaxZoomConfig() = default;
};
