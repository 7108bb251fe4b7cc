// Owner windows of the video tests, read back through XGetImage.
#include "OwnerWindow.h"

#include "wait_limits.h"

#include <X11/Xutil.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace video::test {

namespace {

// Masks out one channel, shifts it down to bit 0 and stretches it to 0..255. With mask 0xF800 the
// shift is 11 and the maximum 31, so a field of 16 gives 16 * 255 / 31 = 131.
int Channel(unsigned long pixel, unsigned long mask)
{
    // A zero mask has no set bit for the loop below to stop at.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

/// A window of another program may go at any time: reading it then fails
/// (no picture) instead of ending the test program.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

// Values from 90 to 180 count as neither on nor off, so a half-blended pixel matches no colour.
bool Looks(const Rgb& p, Colour colour)
{
    switch (colour) {
    case Colour::Red:
        return p.r > 180 && p.g < 90 && p.b < 90;
    case Colour::Green:
        return p.g > 180 && p.r < 90 && p.b < 90;
    case Colour::Blue:
        return p.b > 180 && p.r < 90 && p.g < 90;
    case Colour::White:
        return p.r > 230 && p.g > 230 && p.b > 230;
    }
    return false;
}

std::string Describe(const Rgb& p)
{
    return "rgb(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

WindowView::WindowView(unsigned long id) : m_display(XOpenDisplay(nullptr)), m_window(id)
{
    if (!m_display)
        throw std::runtime_error("no X display");
    // Xlib keeps one error handler per process, so this covers every connection in the program,
    // not just this one.
    XSetErrorHandler(&IgnoreXError);
}

WindowView::~WindowView()
{
    XCloseDisplay(m_display);
}

OwnerWindow::OwnerWindow() : WindowView(0)
{
    // Side by side, never overlapping: what the screen shows of a covered
    // window is not its own.
    static int placed = 0;
    // Twelve places in three columns: slot 4 lands at x 350, y 260. The thirteenth window reuses
    // the first place.
    const int slot = placed++ % 12;
    const int screen = DefaultScreen(m_display);
    m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 10 + (slot % 3) * 340,
                                   10 + (slot / 3) * 250, 320, 240, 0,
                                   BlackPixel(m_display, screen), WhitePixel(m_display, screen));
    // Selected before mapping; otherwise the MapNotify could be missed and the loop below would
    // block for good.
    XSelectInput(m_display, m_window, StructureNotifyMask);
    XMapWindow(m_display, m_window);
    XEvent event;
    do
        XNextEvent(m_display, &event);
    while (event.type != MapNotify || event.xmap.window != m_window);
    XSelectInput(m_display, m_window, NoEventMask);
    XSync(m_display, False);
}

OwnerWindow::~OwnerWindow()
{
    // Runs while the base class still holds the display open.
    Destroy();
}

void OwnerWindow::Destroy()
{
    if (m_window) {
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
        // Makes a second call, such as the destructor's, do nothing.
        m_window = 0;
    }
}

Rgb WindowView::Centre() const
{
    XImage* image = XGetImage(m_display, m_window, 160, 120, 1, 1, AllPlanes, ZPixmap);
    // A failed read gives black, which matches none of the colours.
    if (!image)
        return {};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const Rgb rgb {Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                   Channel(pixel, image->blue_mask)};
    XDestroyImage(image);
    return rgb;
}

int WindowView::Children() const
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // -1 keeps a failed query apart from a window with no children.
    if (!XQueryTree(m_display, m_window, &root, &parent, &children, &count))
        return -1;
    if (children)
        XFree(children);
    return static_cast<int>(count);
}

bool WaitUntil(const std::function<bool()>& condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(talvix::test::kSlowWaitMs);
    // The condition is tested before the clock, so it gets one last try after the final sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool WaitForColour(const WindowView& owner, Colour colour)
{
    return WaitUntil([&] { return Looks(owner.Centre(), colour); });
}

} // namespace video::test
