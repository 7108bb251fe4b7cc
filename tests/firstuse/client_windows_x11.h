#pragma once
// What the window manager shows of a client process, read from the X server:
// its managed top-level windows, which of them are boxes, and where their
// frames lie on the screen.
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace talvix::test {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;

    bool Overlaps(const ScreenRect& other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
    std::string Describe() const;
};

struct ClientWindow {
    unsigned long id = 0;
    std::string title;
    /// A dialog: transient for another window, of the dialog type, or modal.
    bool box = false;
    /// The frame the window manager drew around it, on the screen.
    ScreenRect frame;
    /// The window's own area inside that frame, on the screen.
    ScreenRect inside;
};

/// How the window manager keeps a client's window.
struct WindowKeeping {
    /// In the window manager's list of windows (_NET_CLIENT_LIST).
    bool listed = false;
    /// Offered to task bars and window lists (no _NET_WM_STATE_SKIP_TASKBAR).
    bool inTaskBar = false;
    /// Minimised (WM_STATE iconic).
    bool iconic = false;
    /// On the screen (mapped and viewable).
    bool viewable = false;
};

/// A connection of its own to the test's X display.
class ClientWindowsX11 {
public:
    ClientWindowsX11();
    ~ClientWindowsX11();
    ClientWindowsX11(const ClientWindowsX11&) = delete;
    ClientWindowsX11& operator=(const ClientWindowsX11&) = delete;

    bool Open() const { return m_display != nullptr; }

    /// The shown windows the window manager lists for process `pid`.
    std::vector<ClientWindow> ShownWindowsOf(pid_t pid);

    /// How the window manager keeps `window` now.
    WindowKeeping KeepingOf(unsigned long window);

    /// True once the window manager has handled every request sent to the X
    /// server before this call (a window mapped by then is managed): it
    /// answers a frame-extents request of a window of ours in order.
    bool SyncWithWindowManager(int timeoutMs);

private:
    struct _XDisplay* m_display = nullptr;
    unsigned long m_probe = 0;
};

/// The main window of `pid`: its largest shown window titled "Talvix".
std::optional<ClientWindow> MainWindowOf(ClientWindowsX11& screen, pid_t pid);

}  // namespace talvix::test
