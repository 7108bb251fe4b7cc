/*
 * Computes window rectangles from sizes alone and touches no window. A rectangle left empty in the
 * result means there is nothing to set for that part.
 */
#include "MainFrameLayout.h"

#include <algorithm>

namespace talvix::shell {

PageLayout ComputeReLayout(const wxSize& clientSize, const wxSize& outerSize, std::optional<int> menuBarHeight,
                           bool hasHolder) {
    PageLayout out;
    const int cw = clientSize.x;
    const int ch = clientSize.y;
    if (menuBarHeight) {
        const int mh = *menuBarHeight;
        out.menuBar = wxRect(0, 0, cw, mh);
        // With a client height of 600 and a bar of 24 the holder starts at 24 and is 577 high. The
        // pages get the same size but start at 0, as their position counts from the holder.
        if (hasHolder) out.holder = wxRect(0, mh, cw, ch - mh + 1);
        out.pages = wxRect(0, 0, cw, ch - mh + 1);
    } else if (hasHolder) {
        out.holder = wxRect(wxDefaultCoord, wxDefaultCoord, outerSize.x, outerSize.y);
        out.pages = wxRect(wxDefaultCoord, wxDefaultCoord, outerSize.x, outerSize.y);
    }
    return out;
}

CallCenterLayout ComputeCallCenterLayout(const CallCenterInput& in) {
    CallCenterLayout out;
    const int ch = in.clientSize.y;
    // Without a visible main column the work panel takes the whole client width and the other
    // fields stay empty.
    if (!in.hasHolder || !in.menuBarSize || !in.holderShown) {
        out.workPanel = wxRect(wxDefaultCoord, wxDefaultCoord, in.clientSize.x, ch);
        return out;
    }
    const int mw = in.menuBarSize->x;
    const int mh = in.menuBarSize->y;
    int fw = in.outerSize.x;
    if (fw == mw && in.workAreaSize.x > 0 && in.workAreaSize.y > 0) {
        // Keeps the right edge: a 300 wide frame at x 1000 growing to 1240 moves to x 60, and both
        // end at 1300. The columns below then share the new width, 940 for the work panel.
        out.frame = wxRect(in.framePos.x + mw - in.workAreaSize.x, in.framePos.y, in.workAreaSize.x,
                           in.workAreaSize.y);
        fw = in.workAreaSize.x;
    }
    if (in.mainOnRight) {
        out.workPanel = wxRect(0, 0, fw - mw, ch);
        const int pw = fw - mw;
        out.menuBarPos = wxPoint(pw, 0);
        out.holder = wxRect(pw, mh, mw, ch - mh + 1);
    } else {
        out.holder = wxRect(0, mh, mw, ch - mh + 1);
        out.menuBarPos = wxPoint(0, 0);
        out.workPanel = wxRect(mw, 0, fw - mw, ch);
    }
    out.mainPage = wxRect(0, 0, mw, ch - mh + 1);
    return out;
}

wxSize ComputeCallCenterWorkArea(const wxSize& display) {
    // A 1920x1080 display gives 1880x1000; one 1024 wide would give 984 and gets 1010.
    return wxSize(std::max(display.x - 40, 1010), display.y - 80);
}

wxRect ComputeNarrowedFrame(const wxPoint& framePos, int frameHeight, int workPanelWidth, int holderWidth) {
    return wxRect(framePos.x + workPanelWidth, framePos.y, holderWidth, frameHeight);
}

}  // namespace talvix::shell
