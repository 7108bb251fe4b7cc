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
}  // namespace

wxRect FrameOnScreen(const wxWindow* topLevel) {
    GtkWidget* widget = topLevel ? topLevel->GetHandle() : nullptr;
    GdkWindow* gdkWindow = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow)) return wxRect();
    GdkDisplay* gdk = gdk_window_get_display(gdkWindow);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    gdk_x11_display_error_trap_push(gdk);
    wxRect rect;
    XWindowAttributes own{};
    if (XGetWindowAttributes(display, GDK_WINDOW_XID(gdkWindow), &own) && own.map_state == IsViewable) {
        const Window outer = OutermostBelowRoot(display, GDK_WINDOW_XID(gdkWindow));
        XWindowAttributes frame{};
        if (outer != None && XGetWindowAttributes(display, outer, &frame))
            rect = wxRect(frame.x, frame.y, frame.width + 2 * frame.border_width, frame.height + 2 * frame.border_width);
    }
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return rect;
}

}  // namespace talvix::test
