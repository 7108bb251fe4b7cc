// Picture windows inside windows of another program.
#include "ChildVideoWindow.h"

#include "XConnection.h"

namespace framegrab {

// X refuses windows of zero size, so a width or height below 1 becomes 1.
std::unique_ptr<ChildVideoWindow> ChildVideoWindow::Create(int width, int height)
{
    XConnection* x = XConnection::Get();
    if (!x)
        return nullptr;
    std::lock_guard<std::mutex> guard(x->lock());
    Display* d = x->display();
    const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, width > 0 ? width : 1,
                                              height > 0 ? height : 1, 0, BlackPixel(d, DefaultScreen(d)),
                                              BlackPixel(d, DefaultScreen(d)));
    if (!window)
        return nullptr;
    // Waits until the server has created the window, so its id can also be used from another
    // connection.
    XSync(d, False);
    return std::unique_ptr<ChildVideoWindow>(new ChildVideoWindow(*x, window));
}

ChildVideoWindow::~ChildVideoWindow()
{
    std::lock_guard<std::mutex> guard(m_x.lock());
    XDestroyWindow(m_x.display(), m_window);
    XSync(m_x.display(), False);
}

// An owner of 0 takes the window back to the root. It is unmapped first, or it would show up there
// as a window of its own, and it stays hidden until SetVisible(true). Any other owner gets it at
// the last position set.
int ChildVideoWindow::SetOwner(unsigned long owner)
{
    std::lock_guard<std::mutex> guard(m_x.lock());
    Display* d = m_x.display();
    const unsigned long since = m_x.Begin();
    if (owner == 0) {
        XUnmapWindow(d, m_window);
        XReparentWindow(d, m_window, DefaultRootWindow(d), 0, 0);
    } else {
        XReparentWindow(d, m_window, owner, m_x0, m_y0);
    }
    return m_x.Sync(since) ? kOk : kFail;
}

// The callback runs after the lock is released, so it may use the window's other methods without
// deadlocking. It is skipped if showing failed.
int ChildVideoWindow::SetVisible(bool visible)
{
    {
        std::lock_guard<std::mutex> guard(m_x.lock());
        const unsigned long since = m_x.Begin();
        if (visible)
            XMapRaised(m_x.display(), m_window);
        else
            XUnmapWindow(m_x.display(), m_window);
        if (!m_x.Sync(since))
            return kFail;
    }
    if (visible && m_onShown)
        m_onShown();
    return kOk;
}

int ChildVideoWindow::SetPosition(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return kInvalidArg;
    std::lock_guard<std::mutex> guard(m_x.lock());
    const unsigned long since = m_x.Begin();
    // Remembered for SetOwner, since reparenting needs a position: after a move to 10, 20 the next
    // owner gets the window at 10, 20. The size needs no copy, as reparenting keeps it.
    m_x0 = x;
    m_y0 = y;
    XMoveResizeWindow(m_x.display(), m_window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    return m_x.Sync(since) ? kOk : kFail;
}

} // namespace framegrab
