#include "event_pump.h"

#include <memory>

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

namespace {
/// The loop of the test's own pumps when none is active.
wxEventLoopBase* OwnLoop() {
    // One loop for the program's life, never deleted: worker threads wake the
    // active loop (CallAfter -> wxWakeUpIdle) without a lock, so a loop made and
    // deleted per pump could be woken through freed memory (a console loop's
    // wake-up pipe), corrupting the heap in about one run of twenty.
    static wxEventLoopBase* const s_loop =
        wxAppConsole::GetInstance() ? wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop() : nullptr;
    return s_loop;
}
}  // namespace

void PumpPending() {
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active) {
        DispatchOnce();
        return;
    }
    if (!OwnLoop()) return;
    wxEventLoopActivator activate(OwnLoop());
    DispatchOnce();
}

bool BlockUntil(const std::function<bool()>& done, int timeoutMs) {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopActivator> activate;
    if (!loop) {
        loop = OwnLoop();
        if (!loop) return PumpUntil(done, timeoutMs);
        activate = std::make_unique<wxEventLoopActivator>(loop);
    }
    const wxLongLong deadline = wxGetLocalTimeMillis() + timeoutMs;
    while (!done()) {
        if (wxGetLocalTimeMillis() > deadline) return done();
        loop->DispatchTimeout(25);
        DispatchOnce();
    }
    return true;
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
