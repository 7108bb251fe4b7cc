#include "AppExit.h"

#include <atomic>

#include <wx/app.h>
#include <wx/evtloop.h>

namespace AppExit {
namespace {

std::atomic<bool> g_requested{false};
bool g_idleBound = false;

void EndLoops();

// Comes back on the next idle pass, once the event loop got to see the
// request to end: a pending call re-queued from a pending call would run in
// the same pass and never let the nested loop return.
void OnIdle(wxIdleEvent& event) {
    event.Skip();
    wxTheApp->Unbind(wxEVT_IDLE, &OnIdle);
    g_idleBound = false;
    EndLoops();
}

void EndLoops() {
    if (!wxTheApp) return;
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active && !active->IsMain()) {
        active->ScheduleExit(0);
        if (!g_idleBound) {
            g_idleBound = true;
            wxTheApp->Bind(wxEVT_IDLE, &OnIdle);
        }
        wxWakeUpIdle();
        return;
    }
    wxTheApp->ExitMainLoop();
}

}  // namespace

void Request() {
    g_requested = true;
    if (wxTheApp) wxTheApp->CallAfter(&EndLoops);
}

void Announce() { g_requested = true; }

bool Requested() { return g_requested; }

}  // namespace AppExit
