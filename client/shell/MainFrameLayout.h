#pragma once
// Where the main window puts its menu bar, page holder, pages and work panel.
#include <optional>

#include <wx/gdicmn.h>

namespace talvix::shell {

/// A coordinate of -1 (wxDefaultCoord) keeps the window's current position.
struct PageLayout {
    std::optional<wxRect> menuBar;
    std::optional<wxRect> holder;
    /// The same rectangle for each existing page (main, login, wait).
    std::optional<wxRect> pages;
};

/// The plain layout: menu bar across the top, the holder and its pages below
/// it ("+ 1" included); without a menu bar the holder and pages take the
/// frame's outer size where they stand. `menuBarHeight` is empty without a bar.
PageLayout ComputeReLayout(const wxSize& clientSize, const wxSize& outerSize, std::optional<int> menuBarHeight,
                           bool hasHolder);

struct CallCenterInput {
    wxPoint framePos;
    wxSize outerSize;
    wxSize clientSize;
    bool hasHolder = false;
    bool holderShown = false;
    std::optional<wxSize> menuBarSize;
    wxSize workAreaSize;
    /// True when the main column stands on the right (the core's main-org direction).
    bool mainOnRight = true;
};

struct CallCenterLayout {
    std::optional<wxRect> frame;
    std::optional<wxRect> workPanel;
    std::optional<wxPoint> menuBarPos;
    std::optional<wxRect> holder;
    std::optional<wxRect> mainPage;
};

/// The call-centre layout: the work panel beside the main column; a window
/// still as narrow as the column grows to the left to `workAreaSize` (not
/// while that size is still empty: the window keeps its size then).
CallCenterLayout ComputeCallCenterLayout(const CallCenterInput& in);

/// The size the call-centre layout grows the window to, from the display's:
/// 40 pixels narrower (never below 1010) and 80 pixels lower than the display.
wxSize ComputeCallCenterWorkArea(const wxSize& display);

/// The window after the work panel is hidden: it keeps its right edge and
/// shrinks to the main column.
wxRect ComputeNarrowedFrame(const wxPoint& framePos, int frameHeight, int workPanelWidth, int holderWidth);

}  // namespace talvix::shell
