#pragma once
// The main window's docking at a screen edge, as pure steps of state.
#include <optional>

#include <wx/gdicmn.h>

namespace talvix::shell {

/// What a docking step changes about the window's z-order.
enum class TopMost { Unchanged, Set, Clear };

struct DockState {
    bool hiding = false;
    bool forceShow = false;
    int forceShowDuration = 0;
    int forceShowElapsed = 0;
};

struct DockInput {
    wxPoint pos;
    wxSize size;
    wxSize display;
    wxPoint mouse;
    bool autoHide = false;
    bool stayOnTop = false;
};

struct DockStep {
    std::optional<wxPoint> move;
    TopMost topMost = TopMost::Unchanged;
    DockState state;
};

/// One tick of the 300 ms docking timer for a window that is neither
/// embedded, maximised nor beside a shown work panel (the caller checks those).
DockStep ComputeDockTick(const DockInput& in, const DockState& state);

/// Suspends docking for `duration` (units of 100 per tick); a docked window
/// comes back to the top of the display, keeping its x.
DockStep ComputeForceShow(const wxPoint& pos, bool stayOnTop, const DockState& state, int duration);

/// The window's place after the main tray icon is activated: pulled inside
/// the display with a margin of 3 pixels.
wxPoint ComputeInsideDisplay(const wxPoint& pos, const wxSize& size, const wxSize& display);

}  // namespace talvix::shell
