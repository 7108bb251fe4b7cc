#include "AppExit.h"

#include <atomic>

#include <wx/app.h>
#include <wx/evtloop.h>

namespace AppExit {
namespace {

std::atomic<bool> g_requested{false};

void EndLoops() {
    if (!wxTheApp) return;
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active && !active->IsMain()) {
        // Come back once the nested loop has unwound.
        active->ScheduleExit(0);
        wxTheApp->CallAfter(&EndLoops);
        return;
    }
    wxTheApp->ExitMainLoop();
}

}  // namespace

void Request() {
    g_requested = true;
    if (wxTheApp) wxTheApp->CallAfter(&EndLoops);
}

bool Requested() { return g_requested; }

}  // namespace AppExit
