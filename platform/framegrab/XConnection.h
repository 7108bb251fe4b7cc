#pragma once
// The X connection of the library: one per process, shared by every thread
// that places or hides a picture window, each use under its lock.
#include <mutex>

#include <X11/Xlib.h>

namespace framegrab {

class XConnection {
public:
    /// The shared connection, or null when there is no display.
    static XConnection* Get();

    Display* display() const { return m_display; }
    std::mutex& lock() { return m_lock; }

    /// The serial of the next request: pass it to Sync after a sequence.
    unsigned long Begin();
    /// Waits for the requests made so far; false when the server refused one
    /// made since `since` (an owner window that has gone, for instance).
    bool Sync(unsigned long since);

private:
    explicit XConnection(Display* display) : m_display(display) {}

    Display* m_display;
    std::mutex m_lock;
};

} // namespace framegrab
