#pragma once
// The quit runs only where no nested event loop is on the stack: a modal
// box's loop that returns into a destroyed window would crash the client.
#include <functional>

#include <wx/event.h>
#include <wx/timer.h>

class wxEventLoopBase;

namespace talvix::shell {

/// True while the GUI thread runs inside a nested event loop: a modal
/// dialog, a toolkit message box, a modal wait or a yield.
bool NestedLoopRunning();

/// Ends the modal windows that are up: wx modal dialogs as if cancelled, the
/// toolkit's own boxes as if their close box was used. True when it found any.
bool EndModalWindows();

/// Ends the pop-ups that hold a nested loop or a grab: menus (of the menu
/// bar, context menus, a combo's drop-down menu) as if Escape was pressed,
/// a combo's drop-down list, and a drag in progress as if dropped nowhere.
/// Nothing is chosen. True when it found any.
bool EndPopups();

/// Keeps track of the drag in progress, so that EndPopups can end it; from
/// the toolkit's start on, once.
void WatchDrags();

/// Runs a shut-down once control is back at the main loop's level: when
/// asked inside a nested loop, it ends the modal windows, menus, drop-downs
/// and drags that nest (ending a bare nested wx loop itself), then runs from
/// a timer.
class QuitOutsideLoops : public wxEvtHandler {
public:
    explicit QuitOutsideLoops(std::function<void()> quit);
    ~QuitOutsideLoops() override;
    QuitOutsideLoops(const QuitOutsideLoops&) = delete;
    QuitOutsideLoops& operator=(const QuitOutsideLoops&) = delete;

    /// Runs the quit now or as soon as the nested loops returned; once.
    void Request();
    bool Pending() const { return m_requested && !m_done; }

    /// How often a quit held up by nested loops looks again.
    static constexpr int kRetryMs = 20;

private:
    void Try();

    std::function<void()> m_quit;
    wxTimer m_retry;
    wxEventLoopBase* m_endedLoop = nullptr;  // a bare loop told to end, not told again
    bool m_requested = false;
    bool m_done = false;
};

}  // namespace talvix::shell
