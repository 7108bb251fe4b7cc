#pragma once
// Whether the GUI thread dispatches events on top of other work: inside a
// modal window's loop, a loop run before the main loop starts, or a yield.
// Whatever opened that loop is still on the stack.
#include <wx/app.h>
#include <wx/evtloop.h>

namespace talvix::automation {

namespace detail {
// wx tells whether a loop runs (rather than being only made active, as a
// test's pump does) to its own kind only.
struct EventLoopRunning : wxEventLoopBase {
    static bool InsideRun(const wxEventLoopBase& loop) { return (loop.*(&EventLoopRunning::IsInsideRun))(); }
};
}  // namespace detail

inline bool InNestedEventLoop() {
    const wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (!active) return false;
    if (active->IsYielding()) return true;
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return detail::EventLoopRunning::InsideRun(*active) && (!app || active != app->GetMainLoop());
}

}  // namespace talvix::automation
