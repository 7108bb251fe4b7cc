// The main window's page layout, call-centre layout, edge docking, tray
// placement and first place, as pure functions of sizes and positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "EdgeDocking.h"
#include "MainFrameLayout.h"
#include "OtherClientWindows.h"

using namespace talvix::shell;

namespace {
const wxSize kDisplay(1280, 1024);
// The docked positions expected below follow from this size and a strip of two pixels left on the
// screen: 2 - 225 = -223 at the left, 2 - 600 = -598 at the top, and 1280 - 2 = 1278 at the right.
const wxSize kWindow(225, 600);

/// The main column alone, 225 wide at (800, 10), its holder shown under a menu bar.
CallCenterInput NarrowColumnWithHolder() {
    CallCenterInput in;
    in.framePos = wxPoint(800, 10);
    in.outerSize = kWindow;
    in.clientSize = kWindow;
    in.hasHolder = true;
    in.holderShown = true;
    in.menuBarSize = wxSize(225, 22);
    return in;
}
}  // namespace

TEST(MainFrameLayout, MenuBarHolderAndPagesStackWithTheExtraPixel) {
    // The bar takes 22 of the 600 client pixels and the holder gets one more than is left: 600 -
    // 22 + 1 = 579. The outer size of 231x640 plays no part while there is a bar.
    const PageLayout layout = ComputeReLayout(wxSize(225, 600), wxSize(231, 640), 22, true);
    ASSERT_TRUE(layout.menuBar && layout.holder && layout.pages);
    EXPECT_EQ(*layout.menuBar, wxRect(0, 0, 225, 22));
    EXPECT_EQ(*layout.holder, wxRect(0, 22, 225, 579));
    // Page positions are relative to the holder, so they start at (0, 0) and not below the bar.
    EXPECT_EQ(*layout.pages, wxRect(0, 0, 225, 579));
}

TEST(MainFrameLayout, WithoutMenuBarHolderAndPagesTakeOuterSizeInPlace) {
    const PageLayout layout = ComputeReLayout(wxSize(225, 600), wxSize(231, 640), std::nullopt, true);
    EXPECT_FALSE(layout.menuBar);
    ASSERT_TRUE(layout.holder && layout.pages);
    // wxWidgets reads wxDefaultCoord in SetSize() as "leave this coordinate alone", so applying
    // this rectangle changes only the size.
    EXPECT_EQ(*layout.holder, wxRect(wxDefaultCoord, wxDefaultCoord, 231, 640));
    EXPECT_EQ(*layout.pages, wxRect(wxDefaultCoord, wxDefaultCoord, 231, 640));
}

TEST(MainFrameLayout, HostBuiltContentWithoutHolderPlacesNothing) {
    const PageLayout layout = ComputeReLayout(wxSize(225, 600), wxSize(231, 640), std::nullopt, false);
    EXPECT_FALSE(layout.menuBar || layout.holder || layout.pages);
    // A menu bar without a holder is still placed; the pages follow the bar.
    const PageLayout barOnly = ComputeReLayout(wxSize(225, 600), wxSize(231, 640), 22, false);
    ASSERT_TRUE(barOnly.menuBar);
    EXPECT_FALSE(barOnly.holder);
}

TEST(CallCenterLayout, NarrowWindowGrowsToTheLeftKeepingItsRightEdge) {
    CallCenterInput in = NarrowColumnWithHolder();
    in.workAreaSize = wxSize(1240, 944);
    in.mainOnRight = true;
    const CallCenterLayout out = ComputeCallCenterLayout(in);
    ASSERT_TRUE(out.frame);
    // The window widens by 1240 - 225 = 1015, so x goes from 800 to -215 and the right edge stays
    // at 1025. A negative x is accepted, not clamped.
    EXPECT_EQ(*out.frame, wxRect(-215, 10, 1240, 944));
    // The heights still come from the client size handed in, 600, although the frame asks for 944.
    // The width is already the new one, 1240 less the column's 225.
    EXPECT_EQ(*out.workPanel, wxRect(0, 0, 1015, 600));
    EXPECT_EQ(*out.menuBarPos, wxPoint(1015, 0));
    EXPECT_EQ(*out.holder, wxRect(1015, 22, 225, 579));
    EXPECT_EQ(*out.mainPage, wxRect(0, 0, 225, 579));
}

TEST(CallCenterLayout, MainColumnOnTheLeftPutsTheWorkPanelRight) {
    CallCenterInput in = NarrowColumnWithHolder();  // then already wide, at the origin
    in.framePos = wxPoint(0, 0);
    in.outerSize = wxSize(1240, 944);
    in.clientSize = wxSize(1240, 920);
    in.workAreaSize = wxSize(1240, 944);
    in.mainOnRight = false;
    const CallCenterLayout out = ComputeCallCenterLayout(in);
    EXPECT_FALSE(out.frame);  // already wide
    // The holder's height comes from the client height of 920, not the outer 944: 920 - 22 + 1 =
    // 899. The work panel beside it gets all 920, since the bar spans the column alone.
    EXPECT_EQ(*out.holder, wxRect(0, 22, 225, 899));
    EXPECT_EQ(*out.menuBarPos, wxPoint(0, 0));
    EXPECT_EQ(*out.workPanel, wxRect(225, 0, 1015, 920));
}

TEST(CallCenterLayout, MissingHolderOrBarGivesTheWorkPanelTheClientArea) {
    for (int missing = 0; missing < 3; ++missing) {
        // Pass 0 has no holder, pass 1 has one that is not shown, and pass 2 has a shown holder
        // but no menu bar. One of these is enough to turn the split off.
        CallCenterInput in;
        in.clientSize = wxSize(800, 500);
        in.hasHolder = missing != 0;
        in.holderShown = missing != 1;
        if (missing != 2) in.menuBarSize = wxSize(225, 22);
        if (missing == 2) in.hasHolder = true;
        const CallCenterLayout out = ComputeCallCenterLayout(in);
        SCOPED_TRACE(missing);
        EXPECT_EQ(*out.workPanel, wxRect(wxDefaultCoord, wxDefaultCoord, 800, 500));
        EXPECT_FALSE(out.frame || out.holder || out.mainPage || out.menuBarPos);
    }
}

TEST(CallCenterLayout, WorkAreaFollowsTheDisplayAndNeverNarrowsBelow1010) {
    // The work area is the display less 40 across and 80 down. The floor applies to the width
    // alone: 1024 - 40 = 984 becomes 1010, while 600 - 80 stays 520.
    EXPECT_EQ(ComputeCallCenterWorkArea(wxSize(1280, 1024)), wxSize(1240, 944));
    EXPECT_EQ(ComputeCallCenterWorkArea(wxSize(1050, 768)), wxSize(1010, 688));
    EXPECT_EQ(ComputeCallCenterWorkArea(wxSize(1024, 768)), wxSize(1010, 688));
    EXPECT_EQ(ComputeCallCenterWorkArea(wxSize(800, 600)), wxSize(1010, 520));
}

TEST(CallCenterLayout, WithoutAWorkAreaTheNarrowWindowKeepsItsSize) {
    const CallCenterLayout out = ComputeCallCenterLayout(NarrowColumnWithHolder());
    EXPECT_FALSE(out.frame);
    EXPECT_EQ(*out.holder, wxRect(0, 22, 225, 579));
}

TEST(CallCenterLayout, HidingTheWorkPanelShrinksToTheColumnKeepingTheRightEdge) {
    // The column stays where it was on the screen: 100 + 1015 = 1115, with the right edge at 1340
    // before and after. The height of 944 is passed through.
    EXPECT_EQ(ComputeNarrowedFrame(wxPoint(100, 10), 944, 1015, 225), wxRect(1115, 10, 225, 944));
}

namespace {
struct TickCase {
    const char* name;
    wxPoint pos;
    wxSize size;
    wxPoint mouse;
    bool hiding;
    bool autoHide;
    // Empty when the tick must leave the window where it is.
    std::optional<wxPoint> move;
    TopMost topMost;
    bool hidingAfter;
};
}  // namespace

TEST(EdgeDocking, TickCases) {
    const wxPoint away(640, 900);
    // At the right, 1055 + 225 = 1280 ends exactly at the edge and is left alone, while undocking
    // goes to 1056, one pixel further. In the corner the left edge wins over the top. For a window
    // three pixels high the docked y is 2 - 3 = -1, and the mouse on its strip does not bring it
    // out.
    const TickCase cases[] = {
        {"left edge docks", {-10, 100}, kWindow, away, false, true, wxPoint(-223, 100), TopMost::Set, true},
        {"right edge docks", {1100, 100}, kWindow, away, false, true, wxPoint(1278, 100), TopMost::Set, true},
        {"ending exactly at the right edge stays", {1055, 100}, kWindow, away, false, true, std::nullopt,
         TopMost::Unchanged, false},
        {"top edge docks", {300, 0}, kWindow, away, false, true, wxPoint(300, -598), TopMost::Set, true},
        {"corner docks left", {0, 0}, kWindow, away, false, true, wxPoint(-223, 0), TopMost::Set, true},
        {"mouse on left strip undocks", {-223, 100}, kWindow, {1, 300}, true, true, wxPoint(0, 100),
         TopMost::Clear, false},
        {"mouse on right strip undocks", {1278, 100}, kWindow, {1279, 300}, true, true, wxPoint(1056, 100),
         TopMost::Clear, false},
        {"mouse on top strip undocks", {300, -598}, kWindow, {400, 0}, true, true, wxPoint(300, 0), TopMost::Clear,
         false},
        {"three pixels high at the top stays docked", {300, -1}, {225, 3}, {400, 0}, true, true, std::nullopt,
         TopMost::Unchanged, true},
        {"auto-hide off leaves it at the edge", {-10, 100}, kWindow, away, false, false, std::nullopt,
         TopMost::Unchanged, false},
        {"already docked stays put", {-223, 100}, kWindow, away, true, true, std::nullopt, TopMost::Unchanged, true},
        {"off every edge clears hiding", {300, 100}, kWindow, away, true, true, std::nullopt, TopMost::Unchanged,
         false},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        DockInput in;
        in.pos = c.pos;
        in.size = c.size;
        in.display = kDisplay;
        in.mouse = c.mouse;
        in.autoHide = c.autoHide;
        DockState state;
        state.hiding = c.hiding;
        const DockStep step = ComputeDockTick(in, state);
        EXPECT_EQ(step.move, c.move);
        EXPECT_EQ(step.topMost, c.topMost);
        EXPECT_EQ(step.state.hiding, c.hidingAfter);
    }
}

TEST(EdgeDocking, StayOnTopNeverTouchesTheZOrder) {
    DockInput in;
    in.pos = wxPoint(-10, 100);
    in.size = kWindow;
    in.display = kDisplay;
    in.mouse = wxPoint(640, 900);
    in.autoHide = true;
    // The table above expects Set and Clear for the same two steps. A window that is to stay on
    // top must not lose that place when it undocks.
    in.stayOnTop = true;
    const DockStep dock = ComputeDockTick(in, DockState());
    EXPECT_EQ(dock.move, wxPoint(-223, 100));
    EXPECT_EQ(dock.topMost, TopMost::Unchanged);
    // The second tick starts from the position and state that the first one returned; a caller has
    // to carry both over in the same way.
    in.pos = *dock.move;
    in.mouse = wxPoint(1, 300);
    EXPECT_EQ(ComputeDockTick(in, dock.state).topMost, TopMost::Unchanged);
}

TEST(EdgeDocking, ForceShowBringsBackAndSuspendsForThirtyTicks) {
    DockState docked;
    docked.hiding = true;
    // The 3000 lasts for the thirty ticks counted below, so each tick uses up 100 of it.
    const DockStep shown = ComputeForceShow(wxPoint(300, -598), false, docked, 3000);
    EXPECT_EQ(shown.move, wxPoint(300, 0));
    EXPECT_EQ(shown.topMost, TopMost::Clear);
    EXPECT_FALSE(shown.state.hiding);
    EXPECT_TRUE(shown.state.forceShow);

    // At the top edge with the mouse away it would dock at once; suspended, it waits.
    DockInput in;
    in.pos = wxPoint(300, 0);
    in.size = kWindow;
    in.display = kDisplay;
    in.mouse = wxPoint(640, 900);
    in.autoHide = true;
    DockState state = shown.state;
    for (int tick = 1; tick <= 30; ++tick) {
        const DockStep step = ComputeDockTick(in, state);
        EXPECT_FALSE(step.move) << tick;
        state = step.state;
        // The thirtieth tick ends the suspension but still does not move the window; docking comes
        // with the call after it.
        EXPECT_EQ(state.forceShow, tick < 30) << tick;
    }
    EXPECT_EQ(ComputeDockTick(in, state).move, wxPoint(300, -598));
}

TEST(EdgeDocking, MouseEnteringEndsTheSuspensionAtOnce) {
    DockState state = ComputeForceShow(wxPoint(300, 0), false, DockState(), 3000).state;
    DockInput in;
    in.pos = wxPoint(300, 0);
    in.size = kWindow;
    in.display = kDisplay;
    // This point lies inside the window, which reaches from (300, 0) to (525, 600). The flag falls
    // on the first tick instead of the thirtieth, and the mouse being there also keeps the window
    // from docking.
    in.mouse = wxPoint(310, 10);
    in.autoHide = true;
    const DockStep step = ComputeDockTick(in, state);
    EXPECT_FALSE(step.move);
    EXPECT_FALSE(step.state.forceShow);
}

TEST(EdgeDocking, ForceShowAtTheLeftEdgeOnlyChangesTheHeight) {
    DockState docked;
    docked.hiding = true;
    EXPECT_EQ(ComputeForceShow(wxPoint(-223, 100), false, docked, 3000).move, wxPoint(-223, 0));
    // Not docked: nothing moves, the suspension still starts.
    const DockStep step = ComputeForceShow(wxPoint(300, 100), false, DockState(), 3000);
    EXPECT_FALSE(step.move);
    EXPECT_TRUE(step.state.forceShow);
}

TEST(TrayPlacement, ActivationPullsTheWindowInsideTheDisplay) {
    // Three pixels are kept free at the edges: the largest x is 1280 - 225 - 3 = 1052, the largest
    // y is 1024 - 600 - 3 = 421, and the smallest of either is 3. A position already within these
    // limits comes back unchanged.
    EXPECT_EQ(ComputeInsideDisplay(wxPoint(1200, -40), kWindow, kDisplay), wxPoint(1052, 3));
    EXPECT_EQ(ComputeInsideDisplay(wxPoint(-223, 100), kWindow, kDisplay), wxPoint(3, 100));
    EXPECT_EQ(ComputeInsideDisplay(wxPoint(100, 900), kWindow, kDisplay), wxPoint(100, 421));
    EXPECT_EQ(ComputeInsideDisplay(wxPoint(100, 100), kWindow, kDisplay), wxPoint(100, 100));
}

TEST(FirstPlacement, TheMainWindowOpensWhollyInsideTheWorkAreaOnAnyScreen) {
    // Screens lower or narrower than the window, work areas that do not start
    // at the origin (a panel on top), with and without clients started before.
    struct Case {
        const char* name;
        wxRect area;
        wxSize wanted;
        std::vector<wxRect> others;
        bool roomBeside;  // the window fits beside the others
    };
    // Taller than a 600-pixel screen, so the height has to be cut there, whereas the width of 300
    // fits each area in the table.
    const wxSize start(300, 640);
    // The last column follows from the free strips: a client from 240 to 440 on a width of 800
    // leaves 360 at the right, enough for 300, while one from 250 to 550 leaves 250 on either
    // side. It has no effect in rows without other clients.
    const Case cases[] = {
        {"800x600, alone", {0, 0, 800, 600}, start, {}, false},
        {"1024x600, alone", {0, 0, 1024, 600}, start, {}, false},
        {"1024x600 under a top panel, alone", {0, 32, 1024, 568}, start, {}, false},
        {"1280x1024, alone", {0, 0, 1280, 1024}, start, {}, false},
        {"a saved size larger than the screen", {0, 0, 800, 600}, {1900, 1400}, {}, false},
        {"800x600, another client over the middle", {0, 0, 800, 600}, start, {{240, 0, 200, 600}}, true},
        {"800x600, a wide client in the middle", {0, 0, 800, 600}, start, {{250, 0, 300, 600}}, false},
        {"1024x600, another client on the left", {0, 0, 1024, 600}, start, {{10, 0, 300, 600}}, true},
        {"800x600, others everywhere", {0, 0, 800, 600}, start, {{0, 0, 400, 600}, {400, 0, 400, 600}}, false},
        {"1280x1024, another over the middle", {0, 0, 1280, 1024}, start, {{700, 100, 580, 800}}, true},
        {"a saved size larger than the screen, another client", {0, 0, 800, 600}, {1900, 1400}, {{250, 0, 300, 600}},
         false},
        {"a degenerate wanted size", {0, 0, 800, 600}, {0, -5}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxRect placed = PlaceClearOf(c.wanted, c.area, c.others);
        EXPECT_TRUE(c.area.Contains(placed)) << placed.x << "," << placed.y << " " << placed.width << "x"
                                             << placed.height;
        // The size is cut to the area and kept at one pixel or more, so 1900x1400 becomes 800x600
        // and 0x-5 becomes 1x1.
        EXPECT_EQ(placed.width, std::max(1, std::min(c.wanted.x, c.area.width)));
        EXPECT_EQ(placed.height, std::max(1, std::min(c.wanted.y, c.area.height)));
        for (const wxRect& other : c.others)
            if (c.roomBeside) EXPECT_FALSE(other.Intersects(placed)) << placed.x << "," << placed.y;
        // The area's origin is taken off first, because under the 32-pixel panel the middle is not
        // that of the screen. One pixel of slack covers the halving of an odd remainder: 800 - 1 =
        // 799 may give 399 or 400.
        if (c.others.empty()) {
            // In the middle.
            EXPECT_LE(std::abs(placed.x - c.area.x - (c.area.width - placed.width) / 2), 1);
            EXPECT_LE(std::abs(placed.y - c.area.y - (c.area.height - placed.height) / 2), 1);
        }
    }
}
