#pragma once
// The top-level windows of a kind that still stand: neither being deleted
// nor waiting in the toolkit's pending-delete list.
#include <vector>

#include <wx/app.h>
#include <wx/toplevel.h>

#include "event_pump.h"

namespace talvix::test {

template <class T>
std::vector<T*> LiveWindows() {
    std::vector<T*> out;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && !t->IsBeingDeleted() && !wxPendingDelete.Member(t)) out.push_back(t);
    return out;
}

/// Destroys every live window of the kind and runs the pending events.
template <class T>
void CloseLiveWindows() {
    for (T* w : LiveWindows<T>()) w->Destroy();
    PumpPending();
}

}  // namespace talvix::test
