/*
 * Opens its own X connection, puts a dock window along the bottom edge and announces the strip it
 * reserves; the destructor takes both down again.
 */
#include "screen_panel.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace talvix::test {

BottomPanel::BottomPanel(int height) {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) return;
    const int screen = DefaultScreen(m_display);
    const int width = DisplayWidth(m_display, screen);
    const int top = DisplayHeight(m_display, screen) - height;
    const Window window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, top, width, height, 0,
                                              BlackPixel(m_display, screen), WhitePixel(m_display, screen));
    Atom dock = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    // The type and the struts are set before the window is mapped, so the window manager finds
    // them when it first handles it.
    XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
    // left, right, top, bottom, then the start and end of each edge's strip.
    long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
    // Xlib takes format 32 data as an array of long, whatever the size of long. A 40 pixel panel
    // on a 1920 wide screen gives bottom 40, from 0 to 1919.
    XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
    XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 4);
    XMapWindow(m_display, window);
    XSync(m_display, False);
    // Stays 0 when the display could not be opened.
    m_window = window;
}

BottomPanel::~BottomPanel() {
    if (!m_display) return;
    if (m_window != 0) XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

}  // namespace talvix::test
