#pragma once
// Drives a modal screen-capture dialog from outside its loop: each step
// starts xdotool (asynchronously) or acts on the dialog, then waits for its
// condition before the next step starts. Nothing waits for time.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/timer.h>

class ScreenDlg;

namespace capturetest {

/// One step: what to do, and what must hold before the next step.
struct Step {
    std::string what;                        // for the failure message
    std::function<std::vector<std::string>()> xdotool;  // arguments after "xdotool", asked when the step starts
    std::function<void()> act;               // run on the GUI thread, after xdotool ended
    std::function<bool()> until;             // null: no condition
};

/// Runs steps inside the dialog's modal loop. When a step's condition does
/// not come in time, the dialog ends with wxID_ABORT and Failure() says where.
/// The last step is the one that ends the dialog: the run waits for that end
/// (a key's effect may come before or after xdotool has exited).
class CaptureDriver : public wxTimer {
public:
    CaptureDriver(ScreenDlg& dialog, std::vector<Step> steps);
    ~CaptureDriver() override;
    /// Shows the dialog modally while the steps run; its result.
    int Run();
    /// Starts the steps for a dialog that its owner shows modally (Run does
    /// this itself); End() once that dialog ended.
    void Begin();
    void End();
    const std::string& Failure() const { return m_failure; }
    void Notify() override;

private:
    void Start(Step& step);

    ScreenDlg& m_dialog;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_started = false;   // the current step's xdotool was started
    bool m_acted = false;     // ... and its action ran
    bool m_busy = false;      // inside a step's action (it may run a loop of its own)
    pid_t m_pid = -1;
    long long m_deadline = 0;
    std::string m_failure;
};

/// Runs a program to its end; true when it exits 0. Its output goes to `out` when not empty.
bool RunProgram(const std::vector<std::string>& args, const std::string& out = std::string());
/// Starts a program; its pid (-1 on failure). Output to `out` when not empty, else /dev/null.
pid_t SpawnProgram(const std::vector<std::string>& args, const std::string& out = std::string());
/// Whether a started program has ended; `ok` tells whether it exited 0.
bool HasEnded(pid_t pid, bool& ok);

}  // namespace capturetest
