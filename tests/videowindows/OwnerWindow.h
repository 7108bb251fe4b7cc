#pragma once
// A window of the test standing in for the client's video window: pictures
// of the softphone are placed inside it, and the test reads its pixels back.
#include <X11/Xlib.h>

#include <functional>
#include <string>

namespace video::test {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

/// The colours the tests draw, with a tolerance for colour conversion.
enum class Colour { Red, Green, Blue, White };
bool Looks(const Rgb& pixel, Colour colour);
std::string Describe(const Rgb& pixel);

/// A 320 x 240 window on the test's display, read back through its own
/// connection to the display.
class WindowView {
public:
    /// A window of another program, by its id.
    explicit WindowView(unsigned long id);
    virtual ~WindowView();
    WindowView(const WindowView&) = delete;
    WindowView& operator=(const WindowView&) = delete;

    unsigned long Id() const { return m_window; }
    /// The pixel at the centre, as the screen shows it (child windows included).
    Rgb Centre() const;
    /// How many child windows are inside it right now.
    int Children() const;

protected:
    Display* m_display;
    Window m_window;
};

/// A window of the test's own.
class OwnerWindow : public WindowView {
public:
    /// A mapped white top-level window of 320 x 240 on the test's display.
    OwnerWindow();
    ~OwnerWindow() override;

    /// Destroys the window under whatever it holds (a client closing its window).
    void Destroy();
};

/// Polls `condition` until it holds or the slow-wait limit passes.
bool WaitUntil(const std::function<bool()>& condition);

/// Waits until the centre of `owner` looks like `colour`.
bool WaitForColour(const WindowView& owner, Colour colour);

} // namespace video::test
