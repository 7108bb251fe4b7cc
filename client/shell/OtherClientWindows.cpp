#include "OtherClientWindows.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <gdk/gdkx.h>
#include <glib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace talvix::shell {

namespace {
const int kGap = 8;
// A window manager's list is short; a longer one is not read past this.
const long kMaxWindows = 4096;

/// One property of `window` as 32-bit items (X hands them out as longs); empty when absent.
std::vector<unsigned long> Property(Display* display, Window window, const char* name, Atom type) {
    std::vector<unsigned long> items;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, kMaxWindows, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        data && actualType == type && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

bool IsOurProgram(Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return false;
    const char* own = g_get_prgname();
    const bool ours = own && hint.res_name && std::strcmp(hint.res_name, own) == 0;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return ours;
}
}  // namespace

std::vector<wxRect> OtherClientWindows() {
    std::vector<wxRect> found;
    GdkDisplay* gdk = gdk_display_get_default();
    if (!gdk || !GDK_IS_X11_DISPLAY(gdk)) return found;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    const Window root = DefaultRootWindow(display);
    // Windows may go while they are read: their errors are dropped.
    gdk_x11_display_error_trap_push(gdk);
    const unsigned long self = static_cast<unsigned long>(getpid());
    for (unsigned long window : Property(display, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        const std::vector<unsigned long> pid = Property(display, window, "_NET_WM_PID", XA_CARDINAL);
        if (pid.empty() || pid.front() == self || !IsOurProgram(display, window)) continue;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) continue;
        int x = 0, y = 0;
        Window child = None;
        if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) continue;
        found.emplace_back(x, y, attributes.width, attributes.height);
    }
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return found;
}

wxRect PlaceClearOf(const wxSize& size, const wxRect& area, const std::vector<wxRect>& others) {
    // A window larger than the area (a small screen, a size saved on a larger
    // one) is made to fit: no part of it, its caption least of all, is left
    // out of reach.
    const wxSize fit(std::max(1, std::min(size.x, area.width)), std::max(1, std::min(size.y, area.height)));
    const wxPoint middle(area.x + (area.width - fit.x) / 2, area.y + (area.height - fit.y) / 2);
    const auto clear = [&](const wxPoint& at) {
        const wxRect place(at, fit);
        return area.Contains(place) &&
               std::none_of(others.begin(), others.end(), [&](const wxRect& r) { return r.Intersects(place); });
    };
    if (others.empty() || clear(middle)) return wxRect(middle, fit);
    wxRect taken = others.front();
    for (const wxRect& r : others) taken.Union(r);
    const wxPoint right(taken.GetRight() + 1 + kGap, middle.y), left(taken.x - kGap - fit.x, middle.y);
    if (clear(right)) return wxRect(right, fit);
    if (clear(left)) return wxRect(left, fit);
    // No room beside them: at least the other's caption and corner stay in view.
    const int step = 2 * 28;
    const wxPoint moved(std::max(area.x, std::min(middle.x + step, area.GetRight() + 1 - fit.x)),
                        std::max(area.y, std::min(middle.y + step, area.GetBottom() + 1 - fit.y)));
    return wxRect(moved, fit);
}

}  // namespace talvix::shell
