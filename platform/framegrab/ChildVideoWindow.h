#pragma once
// A picture window: an X child window of the library's connection that is
// moved into an owner window and back to the root.
#include "framegrab.h"

#include <functional>

#include <X11/Xlib.h>

namespace framegrab {

class XConnection;

class ChildVideoWindow : public VideoWindow {
public:
    /// Creates the (unmapped) window at the root; null without a display.
    static std::unique_ptr<ChildVideoWindow> Create(int width, int height);
    ~ChildVideoWindow() override;

    int SetOwner(unsigned long owner) override;
    int SetVisible(bool visible) override;
    int SetPosition(int x, int y, int width, int height) override;
    unsigned long Handle() const override { return m_window; }

    /// Called after the window was shown, so the renderer can draw its last picture again.
    void SetOnShown(std::function<void()> onShown) { m_onShown = std::move(onShown); }

private:
    ChildVideoWindow(XConnection& x, Window window) : m_x(x), m_window(window) {}

    XConnection& m_x;
    Window m_window;
    int m_x0 = 0;
    int m_y0 = 0;
    std::function<void()> m_onShown;
};

} // namespace framegrab
