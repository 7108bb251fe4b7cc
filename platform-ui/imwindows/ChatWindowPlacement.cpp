#include "ChatWindowPlacement.h"

#include <algorithm>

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

void PlaceNewChatWindow(wxTopLevelWindow* window, int cascade) {
    if (!window) return;
    const auto* main = wxDynamicCast(DaxTaskBarManager::GetInstance()->GetMainFrame(), wxTopLevelWindow);
    const bool mainShown = main && main->IsShown() && !main->IsIconized();
    const wxRect mainRect = mainShown ? main->GetScreenRect() : wxRect();
    int display = mainShown ? wxDisplay::GetFromWindow(main) : wxNOT_FOUND;
    if (display == wxNOT_FOUND) display = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    window->Move(PlaceChatWindow(mainRect, window->GetSize(), cascade, area));
}
