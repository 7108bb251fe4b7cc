/*
 * Finds where the outermost frame of a top-level window stands, now or when it was first mapped.
 * Both queries turn the wx window into its X window and climb to the child of the root. The
 * present place is read over the toolkit's connection, the first one from events queued on a
 * second connection. Those events are only read when a place is asked for.
 */
#include "window_frame.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include <wx/window.h>

namespace talvix::test {

namespace {
/// The ancestor of `window` that is a child of the root: the window
/// manager's frame, or the window itself when nothing reparented it.
Window OutermostBelowRoot(Display* display, Window window) {
    // Each turn climbs one parent: for client 30 in frame 20 under root 10, the second turn
    // returns 20. A failed query or a deeper tree gives None.
    for (int depth = 0; depth < 16; ++depth) {
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return None;
        if (children) XFree(children);
        if (parent == root || parent == None) return window;
        window = parent;
    }
    return None;
}

/// The X window of a realized top-level wx window, with the toolkit's display.
Window XWindowOf(const wxWindow* topLevel, GdkDisplay** gdk) {
    GtkWidget* widget = topLevel ? topLevel->GetHandle() : nullptr;
    GdkWindow* gdkWindow = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow)) return None;
    *gdk = gdk_window_get_display(gdkWindow);
    return GDK_WINDOW_XID(gdkWindow);
}
}  // namespace

wxRect FrameOnScreen(const wxWindow* topLevel) {
    GdkDisplay* gdk = nullptr;
    const Window own = XWindowOf(topLevel, &gdk);
    if (own == None) return wxRect();
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    // The window may vanish between two requests; the trap keeps the X error from ending the
    // program, and the failed call leaves the rectangle empty.
    gdk_x11_display_error_trap_push(gdk);
    wxRect rect;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, own, &attributes) && attributes.map_state == IsViewable) {
        const Window outer = OutermostBelowRoot(display, own);
        XWindowAttributes frame{};
        // A child of the root has its position in screen coordinates. X widths leave out the
        // border: 100 wide with a border of 2 covers 104.
        if (outer != None && XGetWindowAttributes(display, outer, &frame))
            rect = wxRect(frame.x, frame.y, frame.width + 2 * frame.border_width, frame.height + 2 * frame.border_width);
    }
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return rect;
}

FirstShowings::FirstShowings() {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) return;
    // This mask on the root reports its direct children only, which are the frames that
    // OutermostBelowRoot returns.
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    XSync(m_display, False);
}

FirstShowings::~FirstShowings() {
    if (m_display) XCloseDisplay(m_display);
}

void FirstShowings::ReadEvents() {
    // Brings in the events the server has produced so far; False keeps them in the queue.
    XSync(m_display, False);
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        switch (event.type) {
            case CreateNotify: {
                const XCreateWindowEvent& e = event.xcreatewindow;
                m_places[e.window] = wxRect(e.x, e.y, e.width + 2 * e.border_width, e.height + 2 * e.border_width);
                break;
            }
            case ConfigureNotify: {
                const XConfigureEvent& e = event.xconfigure;
                m_places[e.window] = wxRect(e.x, e.y, e.width + 2 * e.border_width, e.height + 2 * e.border_width);
                break;
            }
            case MapNotify: {
                const Window mapped = event.xmap.window;
                // Later maps do not overwrite the first place.
                if (!m_first.count(mapped) && m_places.count(mapped)) m_first[mapped] = m_places[mapped];
                break;
            }
            case DestroyNotify:
                m_places.erase(event.xdestroywindow.window);
                break;
            default:
                break;
        }
    }
}

wxRect FirstShowings::FirstShownAt(const wxWindow* topLevel) {
    if (!m_display) return wxRect();
    GdkDisplay* gdk = nullptr;
    const Window own = XWindowOf(topLevel, &gdk);
    if (own == None) return wxRect();
    // Asked on the toolkit's connection: the watch's connection sees the same tree.
    gdk_x11_display_error_trap_push(gdk);
    const Window outer = OutermostBelowRoot(GDK_DISPLAY_XDISPLAY(gdk), own);
    gdk_x11_display_error_trap_pop_ignored(gdk);
    ReadEvents();
    const auto found = m_first.find(outer);
    return found == m_first.end() ? wxRect() : found->second;
}

}  // namespace talvix::test
