#pragma once
// A desktop panel for tests: a dock window along the bottom of the screen
// that reserves its strip, so the window manager's work area is the screen
// minus the panel. It has its own X connection and goes with the object.
struct _XDisplay;

namespace talvix::test {

class BottomPanel {
public:
    explicit BottomPanel(int height);
    ~BottomPanel();
    BottomPanel(const BottomPanel&) = delete;
    BottomPanel& operator=(const BottomPanel&) = delete;

    /// True once the panel is on the screen (its strip asked for).
    bool Shown() const { return m_window != 0; }

private:
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;  // the X window, 0 until shown
};

}  // namespace talvix::test
