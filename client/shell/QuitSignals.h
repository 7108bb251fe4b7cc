#pragma once
// The desktop session's log-out and a terminal's stop end the client as its
// Quit does: the signal becomes a call on the main loop.
#include <functional>
#include <vector>

namespace talvix::shell {

/// While it lives, SIGTERM, SIGHUP and SIGINT each run `quit` on the GUI
/// thread from the main loop (GLib's signal sources: the handler itself only
/// wakes the loop). GUI thread only.
class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> quit);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    /// The client's own quit: the main window's, or the end of the main loop without one.
    static void QuitClient();

private:
    static int OnSignal(void* self);

    std::function<void()> m_quit;
    std::vector<unsigned int> m_sources;
};

}  // namespace talvix::shell
