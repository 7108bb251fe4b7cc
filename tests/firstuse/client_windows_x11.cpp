/*
 * Reads window manager state from X properties over a connection separate from the toolkit's.
 * ShownWindowsOf walks the managed window list, keeps the viewable windows of one process and
 * works out their frames; KeepingOf answers for a single window, and MainWindowOf picks from the
 * walk. Both readers hold an IgnoredErrors, because a window may vanish between two requests. The
 * answers are snapshots, so a test that has just mapped a window calls SyncWithWindowManager
 * first.
 */
#include "client_windows_x11.h"

#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace talvix::test {

namespace {

// A window manager's list is short; a longer one is not read past this.
constexpr long kMaxItems = 4096;

/// One 32-bit property of `window` (X hands the items out as longs); empty when absent.
std::vector<unsigned long> Longs(Display* display, Window window, const char* name, Atom type) {
    std::vector<unsigned long> items;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // If the property has another type, the server reports that type in `actual` and returns no
    // items, so the type is checked as well as the call's success.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, kMaxItems, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        data && actual == type && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    // Xlib may allocate a buffer even when the checks above reject the reply, so it is freed on
    // both paths.
    if (data) XFree(data);
    return items;
}

std::string Title(Display* display, Window window) {
    std::string title;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so 1024 reads at most 4096 bytes of title. WM_NAME is not
    // consulted: a window with only that property gets an empty title.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &actual, &format, &count, &after,
                           &data) == Success &&
        data && format == 8) {
        title.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data) XFree(data);
    return title;
}

bool Holds(const std::vector<unsigned long>& items, Atom atom) {
    for (unsigned long item : items)
        if (item == atom) return true;
    return false;
}

bool IsBox(Display* display, Window window) {
    Window owner = None;
    if (XGetTransientForHint(display, window, &owner) && owner != None) return true;
    const auto types = Longs(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    const auto states = Longs(display, window, "_NET_WM_STATE", XA_ATOM);
    return Holds(types, XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False)) ||
           Holds(states, XInternAtom(display, "_NET_WM_STATE_MODAL", False));
}

/// Errors of windows that go while they are read are not the test's; the
/// process's own handler (GDK's) is back once the replies are in.
class IgnoredErrors {
public:
    // The handler belongs to the whole process, not to this display, so an instance should live
    // only as long as the reads it covers.
    explicit IgnoredErrors(Display* display) : m_display(display), m_previous(XSetErrorHandler(&Ignore)) {}
    ~IgnoredErrors() {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    IgnoredErrors(const IgnoredErrors&) = delete;
    IgnoredErrors& operator=(const IgnoredErrors&) = delete;

private:
    // Xlib's default handler would end the test process on a BadWindow; here the failed request
    // just returns failure to its caller.
    static int Ignore(Display*, XErrorEvent*) { return 0; }
    Display* m_display;
    XErrorHandler m_previous;
};

}  // namespace

// Gives size, then place: 800 wide, 600 high at x 10, y 20 reads "800x600+10+20".
std::string ScreenRect::Describe() const {
    return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
}

ClientWindowsX11::ClientWindowsX11() : m_display(XOpenDisplay(nullptr)) {
    if (!m_display) return;
    // The probe is not mapped; it exists only to carry the property SyncWithWindowManager asks
    // for. X refuses a window of zero size, hence 1x1.
    m_probe = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
}

ClientWindowsX11::~ClientWindowsX11() {
    if (!m_display) return;
    if (m_probe) XDestroyWindow(m_display, m_probe);
    XCloseDisplay(m_display);
}

std::vector<ClientWindow> ClientWindowsX11::ShownWindowsOf(pid_t pid) {
    std::vector<ClientWindow> found;
    if (!m_display) return found;
    IgnoredErrors ignored(m_display);
    const Window root = DefaultRootWindow(m_display);
    for (unsigned long window : Longs(m_display, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        const auto owner = Longs(m_display, window, "_NET_WM_PID", XA_CARDINAL);
        // _NET_WM_PID is set by the client itself; a window without it cannot be matched and is
        // left out.
        if (owner.empty() || owner.front() != static_cast<unsigned long>(pid)) continue;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable) continue;
        int x = 0, y = 0;
        Window child = None;
        // The attributes give a position relative to the parent, which is the frame once the
        // window manager has reparented the window, so the origin is translated to the root
        // instead.
        if (!XTranslateCoordinates(m_display, window, root, 0, 0, &x, &y, &child)) continue;
        // left, right, top, bottom
        auto extents = Longs(m_display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        // Without the property the extents become zeros, and frame and inside are then equal.
        extents.resize(4, 0);
        ClientWindow shown;
        shown.id = window;
        shown.title = Title(m_display, window);
        shown.box = IsBox(m_display, window);
        // For example, an inside of 400x300 at 100,80 with extents 1, 1, 20, 5 gives a frame of
        // 402x325 at 99,60.
        shown.frame = {x - static_cast<int>(extents[0]), y - static_cast<int>(extents[2]),
                       attributes.width + static_cast<int>(extents[0] + extents[1]),
                       attributes.height + static_cast<int>(extents[2] + extents[3])};
        shown.inside = {x, y, attributes.width, attributes.height};
        found.push_back(shown);
    }
    return found;
}

WindowKeeping ClientWindowsX11::KeepingOf(unsigned long window) {
    WindowKeeping keeping;
    if (!m_display) return keeping;
    IgnoredErrors ignored(m_display);
    keeping.listed = Holds(Longs(m_display, DefaultRootWindow(m_display), "_NET_CLIENT_LIST", XA_WINDOW), window);
    const auto states = Longs(m_display, window, "_NET_WM_STATE", XA_ATOM);
    // A missing state property holds no skip flag, so without the `listed` test an unmanaged
    // window would count as offered to task bars.
    keeping.inTaskBar = keeping.listed && !Holds(states, XInternAtom(m_display, "_NET_WM_STATE_SKIP_TASKBAR", False));
    const Atom wmState = XInternAtom(m_display, "WM_STATE", False);
    // The type of the WM_STATE property is the WM_STATE atom itself; its first item is the state.
    const auto state = Longs(m_display, window, "WM_STATE", wmState);
    keeping.iconic = !state.empty() && state.front() == IconicState;
    XWindowAttributes attributes{};
    keeping.viewable = XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    return keeping;
}

bool ClientWindowsX11::SyncWithWindowManager(int timeoutMs) {
    if (!m_display || !m_probe) return false;
    const Atom extents = XInternAtom(m_display, "_NET_FRAME_EXTENTS", False);
    // An answer left from an earlier call would end the wait at once, before the window manager
    // had handled anything new.
    XDeleteProperty(m_display, m_probe, extents);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = m_probe;
    request.xclient.message_type = XInternAtom(m_display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // The request goes to the root window with the redirect mask, which is how the window manager
    // gets to see it.
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XSync(m_display, False);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // With a timeout of zero or less the property is not looked at and the result is false.
    while (std::chrono::steady_clock::now() < until) {
        if (!Longs(m_display, m_probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Sizes compare by frame area, so 800x600 (480000) wins over 300x200 (60000); on a tie the window
// listed first stays. The result is empty when no shown window has exactly this title.
std::optional<ClientWindow> MainWindowOf(ClientWindowsX11& screen, pid_t pid) {
    std::optional<ClientWindow> main;
    for (const ClientWindow& w : screen.ShownWindowsOf(pid)) {
        if (w.title != "Talvix") continue;
        if (!main || w.frame.width * w.frame.height > main->frame.width * main->frame.height) main = w;
    }
    return main;
}

}  // namespace talvix::test
