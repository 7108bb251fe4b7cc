/*
 * Tells a callback that some key was pressed on the X display, without saying which. Beginhook
 * selects the events and starts a thread that then owns the display connection; Unhook wakes that
 * thread through a pipe and joins it. The callback is atomic because the thread reads it without
 * taking g_mutex. It may be set before or after Beginhook, but Unhook clears it, so a restart
 * needs a new RegStatusEvent.
 */
#include "keywatch.h"

#include "Journal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

std::mutex g_mutex;  // guards the thread and the pipe
std::thread g_thread;
int g_wake[2] = {-1, -1};
std::atomic<KeyWatchCallback> g_callback{nullptr};

void Watch(Display* display, int wakeFd) {
    const int xfd = ConnectionNumber(display);
    int opcode = 0, event = 0, error = 0;
    // The server assigns the extension's opcode at run time, and events are matched against it
    // below.
    XQueryExtension(display, "XInputExtension", &opcode, &event, &error);
    for (;;) {
        // The queue is emptied before each poll, because Xlib may already have read events from
        // the socket, and poll would not report those.
        while (XPending(display) > 0) {
            XEvent ev;
            XNextEvent(display, &ev);
            // Only the fact of a key press is used; the key itself is not read.
            if (ev.xcookie.type == GenericEvent && ev.xcookie.extension == opcode &&
                ev.xcookie.evtype == XI_RawKeyPress) {
                if (KeyWatchCallback cb = g_callback.load()) cb();
            }
        }
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // There is no timeout, so the thread sleeps until something arrives; a failed poll, for
        // instance one interrupted by a signal, is tried again.
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) break;
        if (fds[0].revents & (POLLERR | POLLHUP)) break;
    }
    XCloseDisplay(display);
}

}  // namespace

extern "C" void Beginhook() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A thread that ended by itself after losing the display stays joinable, so Unhook must run
    // before watching can start again.
    if (g_thread.joinable()) return;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        return;
    }
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawKeyPress);
    // Raw events are selected on the root window, where they arrive whichever window has the
    // focus.
    XIEventMask em{XIAllMasterDevices, static_cast<int>(sizeof mask), mask};
    XISelectEvents(display, DefaultRootWindow(display), &em, 1);
    XFlush(display);
    if (pipe2(g_wake, O_CLOEXEC) != 0) {
        XCloseDisplay(display);
        return;
    }
    g_thread = std::thread(Watch, display, g_wake[0]);
}

extern "C" void RegStatusEvent(KeyWatchCallback callback) {
    g_callback.store(callback);
}

// The join waits with g_mutex held, so the callback must not call Beginhook or Unhook.
extern "C" void Unhook() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_thread.joinable()) return;
    talvix::JournalNote("keywatch Unhook");
    const char byte = 1;
    ssize_t ignored = write(g_wake[1], &byte, 1);
    (void)ignored;
    // Joined before the pipe is closed, since the thread still polls its read end until it leaves
    // the loop.
    g_thread.join();
    close(g_wake[0]);
    close(g_wake[1]);
    g_wake[0] = g_wake[1] = -1;
    g_callback.store(nullptr);
}

namespace {
// A process that ends (or unloads the library) without Unhook still stops
// the thread; declared after the thread, so it runs before the thread's end.
struct StopAtExit {
    // Destroying a std::thread that is still joinable ends the process through std::terminate;
    // Unhook prevents that and returns at once if nothing runs.
    ~StopAtExit() { Unhook(); }
} g_stopAtExit;
}  // namespace
