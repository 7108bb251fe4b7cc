#pragma once
// Creation of the plug-in managers' single instances.
#include <atomic>

#include <wx/thread.h>

namespace plugincommon {

/// The body of a manager's GetInstance: answers the instance in `instance`,
/// creating it with `make` under `mutex` the first time. Any thread may call
/// it; two first calls at once create one instance. The pointer is atomic,
/// so the unlocked first read never races with the store.
template <class T, class Make>
T* CreateOnce(std::atomic<T*>& instance, wxMutex& mutex, Make make) {
    T* current = instance.load(std::memory_order_acquire);
    if (current) return current;
    wxMutexLocker lock(mutex);
    current = instance.load(std::memory_order_relaxed);
    if (!current) {
        current = make();
        instance.store(current, std::memory_order_release);
    }
    return current;
}

}  // namespace plugincommon
