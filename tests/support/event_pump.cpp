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
    wxEventLoopBase* loop = wxAppConsole::GetInstance() ? wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop() : nullptr;
    if (!loop) return;
    {
        wxEventLoopActivator activate(loop);
        DispatchOnce();
    }
    delete loop;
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
