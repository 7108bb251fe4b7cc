#pragma once
// Blocking work (a network call) run on a thread of its own, so that the GUI
// thread that asks for it keeps serving its windows meanwhile.
#include <chrono>
#include <functional>
#include <future>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>

namespace talvix {

/// Runs `work` on a new thread and answers its result. Asked on the GUI
/// thread inside a running event loop, that loop's events are dispatched
/// until the result is there (the caller still waits, the windows do not);
/// elsewhere the caller simply waits.
template <typename Result>
Result RunAwayFromGui(std::function<Result()> work) {
    std::future<Result> result = std::async(std::launch::async, std::move(work));
    wxEventLoopBase* loop = wxThread::IsMain() ? wxEventLoopBase::GetActive() : nullptr;
    while (loop && result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        while (loop->Pending()) loop->Dispatch();
        if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
    }
    return result.get();
}

}  // namespace talvix
