#include "event_pump.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/time.h>
#include <wx/utils.h>

namespace talvix::test {

namespace {
void DispatchOnce() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop) {
        while (loop->Pending()) loop->Dispatch();
    }
    if (wxAppConsole::GetInstance()) wxAppConsole::GetInstance()->ProcessPendingEvents();
}
}  // namespace

void PumpPending() {
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active) {
        DispatchOnce();
        return;
    }
    // One loop for the program's life, never deleted: worker threads wake the
    // active loop (CallAfter -> wxWakeUpIdle) without a lock, so a loop made and
    // deleted per pump could be woken through freed memory (a console loop's
    // wake-up pipe), corrupting the heap in about one run of twenty.
    static wxEventLoopBase* const s_loop =
        wxAppConsole::GetInstance() ? wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop() : nullptr;
    if (!s_loop) return;
    wxEventLoopActivator activate(s_loop);
    DispatchOnce();
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const wxLongLong deadline = wxGetLocalTimeMillis() + timeoutMs;
    while (!done()) {
        if (wxGetLocalTimeMillis() > deadline) return done();
        PumpPending();
        wxMilliSleep(1);
    }
    return true;
}

}  // namespace talvix::test
