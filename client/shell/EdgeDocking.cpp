/*
 * Computes docking moves without touching the window: the caller applies the returned step and
 * hands its DockState to the next tick. A tick first serves a running force-show, then frees a
 * window clear of the edges, then reveals a hidden one under the mouse, and last hides it.
 */
#include "EdgeDocking.h"

namespace talvix::shell {

DockStep ComputeDockTick(const DockInput& in, const DockState& state) {
    DockStep out;
    out.state = state;
    const int x = in.pos.x;
    const int y = in.pos.y;
    const int w = in.size.x;
    const int h = in.size.y;
    const int dw = in.display.x;
    const wxRect window(x, y, w, h);
    const bool mouseOver = window.Contains(in.mouse);

    if (state.forceShow) {
        if (mouseOver) out.state.forceShow = false;
        out.state.forceShowElapsed += 100;
        // With a duration of 250 the count runs 100, 200, 300 and ends on the third tick; docking
        // resumes on the tick after.
        if (out.state.forceShowElapsed >= out.state.forceShowDuration) out.state.forceShow = false;
        return out;
    }
    if (y > 0 && x > 0 && x < dw - w) {
        out.state.hiding = false;
        out.state.forceShow = false;
        return out;
    }
    if (mouseOver) {
        if (y == -1 || !state.hiding) return out;
        if (!in.stayOnTop) out.topMost = TopMost::Clear;
        if (x < 0) {
            out.move = wxPoint(0, y);
        } else if (y < 0) {
            out.move = wxPoint(x, 0);
        } else if (x >= dw - w - 2) {
            // One pixel past the edge keeps it docked: with dw 1920 and w 300 it shows at 1621,
            // beyond the 1620 limit below, so it can hide again.
            out.move = wxPoint(dw - w + 1, y);
        }
        out.state.hiding = false;
        return out;
    }
    // A window that ends exactly at the right edge does not dock.
    if (y > 0 && x > 0 && x <= dw - w) return out;
    if (state.hiding || !in.autoHide) return out;
    // Two pixels stay on screen for the mouse to hit; in a corner left wins over top, and top over
    // right.
    int nx = x;
    int ny = y;
    if (x <= 0) {
        nx = 2 - w;
    } else if (y <= 0) {
        ny = 2 - h;
    } else {
        nx = dw - 2;
    }
    out.move = wxPoint(nx, ny);
    if (!in.stayOnTop) out.topMost = TopMost::Set;
    out.state.hiding = true;
    return out;
}

DockStep ComputeForceShow(const wxPoint& pos, bool stayOnTop, const DockState& state, int duration) {
    DockStep out;
    out.state = state;
    out.state.forceShowDuration = duration;
    out.state.forceShowElapsed = 0;
    out.state.forceShow = true;
    if (state.hiding) {
        if (!stayOnTop) out.topMost = TopMost::Clear;
        out.move = wxPoint(pos.x, 0);
        out.state.hiding = false;
    }
    return out;
}

// The margin applies only to a window that sticks out: 300 wide at x 1700 on a 1920 display lands
// at 1617, while x 1 stays.
wxPoint ComputeInsideDisplay(const wxPoint& pos, const wxSize& size, const wxSize& display) {
    wxPoint out = pos;
    if (out.x < 0) out.x = 3;
    if (out.x + size.x > display.x) out.x = display.x - size.x - 3;
    if (out.y < 0) out.y = 3;
    if (out.y + size.y > display.y) out.y = display.y - size.y - 3;
    return out;
}

}  // namespace talvix::shell
