#include "ChatWindowPlacement.h"

#include <algorithm>
#include <cstdlib>

#include <wx/display.h>
#include <wx/toplevel.h>

#include "DaxTaskBarManager.h"

namespace {
const int kGap = 8;            // between the main window and a chat window beside it
const int kCascadeStep = 28;   // about a caption's height
const int kCascadeSteps = 8;   // then the cascade starts again at the top

/// `start` moved so that [start, start + length) lies in [low, high), the low end first.
int KeepInside(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}
}  // namespace

wxPoint PlaceChatWindow(const wxRect& mainWindow, const wxSize& size, int cascade, const wxRect& area) {
    wxPoint origin;
    if (mainWindow.IsEmpty()) {
        origin = wxPoint(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
    } else {
        origin = wxPoint(mainWindow.GetRight() + 1 + kGap, mainWindow.y);
        if (origin.x + size.x > area.GetRight() + 1) origin.x = mainWindow.x - kGap - size.x;
    }
    const int step = kCascadeStep * (std::max(0, cascade) % kCascadeSteps);
    origin += wxPoint(step, step);
    return wxPoint(KeepInside(origin.x, size.x, area.x, area.GetRight() + 1),
                   KeepInside(origin.y, size.y, area.y, area.GetBottom() + 1));
}

int FreeCascadeStep(const wxRect& mainWindow, const wxSize& size, const wxRect& area,
                    const std::vector<wxPoint>& taken, int fallback) {
    for (int step = 0; step < kCascadeSteps; ++step) {
        const wxPoint place = PlaceChatWindow(mainWindow, size, step, area);
        // The window manager may shift a window by its frame: near counts as held.
        const bool held = std::any_of(taken.begin(), taken.end(), [&](const wxPoint& p) {
            return std::abs(p.x - place.x) < kCascadeStep / 2 && std::abs(p.y - place.y) < kCascadeStep / 2;
        });
        if (!held) return step;
    }
    return fallback;
}

void PlaceNewChatWindow(wxTopLevelWindow* window, const std::vector<wxPoint>& taken, int fallback) {
    if (!window) return;
    const auto* main = dynamic_cast<wxTopLevelWindow*>(DaxTaskBarManager::GetInstance()->GetMainFrame());
    const bool mainShown = main && main->IsShown() && !main->IsIconized();
    const wxRect mainRect = mainShown ? main->GetScreenRect() : wxRect();
    int display = mainShown ? wxDisplay::GetFromWindow(main) : wxNOT_FOUND;
    if (display == wxNOT_FOUND) display = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    const wxSize size = window->GetSize();
    window->Move(PlaceChatWindow(mainRect, size, FreeCascadeStep(mainRect, size, area, taken, fallback), area));
}
