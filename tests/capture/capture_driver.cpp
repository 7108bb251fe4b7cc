/*
 * Plays scripted input against a modal dialog from timer ticks, so the dialog's own event loop
 * keeps running between them. Each tick takes the step at m_next as far as it can without
 * blocking: start xdotool, reap it, run the action, test the condition, move on. m_pid, m_started
 * and m_acted remember the progress between ticks. The first failure is kept in m_failure, ends
 * the dialog and makes later ticks return at once. Begin has to come before the modal loop and End
 * after it.
 */
#include "capture_driver.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <wx/time.h>

#include "ScreenDlg.h"
#include "ScreenTipPanel.h"
#include "wait_limits.h"

extern char** environ;

namespace capturetest {

pid_t SpawnProgram(const std::vector<std::string>& args, const std::string& out) {
    std::vector<char*> argv;
    // The pointers borrow the strings in args, which outlive the spawn call. args must not be
    // empty, because argv[0] names the program.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number instead of setting errno, so only 0 means that pid is
    // valid.
    return rc == 0 ? pid : -1;
}

// Polls without blocking and leaves ok untouched while the program runs. A true result has reaped
// the process, so the same pid must not be asked about again; a waitpid error also counts as
// ended, with ok false.
bool HasEnded(pid_t pid, bool& ok) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == 0) return false;
    ok = done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return true;
}

// Blocks the calling thread and handles no events meanwhile, so it does not suit a program that
// needs an answer from this process.
bool RunProgram(const std::vector<std::string>& args, const std::string& out) {
    const pid_t pid = SpawnProgram(args, out);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

CaptureDriver::CaptureDriver(ScreenDlg& dialog, std::vector<Step> steps) : m_dialog(dialog), m_steps(std::move(steps)) {
    // A first motion in the upper left quarter puts the tip aside, so that
    // the steps' pointer never lands on it.
    const wxString shown = "Cursor:(400,300)";
    // This extra step also means m_steps is never empty.
    m_steps.insert(m_steps.begin(), Step{"pointer into the view",
                                         [] { return std::vector<std::string>{"mousemove", "400", "300"}; }, nullptr,
                                         [&dialog, shown] { return dialog.GetTipPanel()->GetCursorText() == shown; }});
}

CaptureDriver::~CaptureDriver() {
    Stop();
    // m_pid is positive only between start and reaping; waiting here leaves no zombie behind.
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
}

int CaptureDriver::Run() {
    Begin();
    const int result = m_dialog.ShowModal();
    End();
    return result;
}

void CaptureDriver::Begin() {
    m_deadline = wxGetLocalTimeMillis().GetValue() + talvix::test::kSlowWaitMs;
    wxTimer::Start(10);
}

void CaptureDriver::End() {
    Stop();
    // The last step never advances m_next, so a normal end finds it on the last index: with four
    // steps given and one inserted, m_next is 4 and the size 5.
    const bool endedByLastStep = m_next + 1 == m_steps.size() && m_started;
    if (m_failure.empty() && m_next < m_steps.size() && !endedByLastStep)
        m_failure = "the dialog ended before step \"" + m_steps[m_next].what + "\"";
}

void CaptureDriver::Start(Step& step) {
    m_started = true;
    // Without a command m_pid stays -1, and Notify goes on to the action in the same tick.
    if (!step.xdotool) return;
    std::vector<std::string> args = {"xdotool"};
    const std::vector<std::string> more = step.xdotool();
    args.insert(args.end(), more.begin(), more.end());
    m_pid = SpawnProgram(args);
    if (m_pid <= 0) m_failure = "xdotool did not start for \"" + step.what + "\"";
}

void CaptureDriver::Notify() {
    // An action that runs its own event loop lets the timer fire again; m_busy stops that tick
    // from re-entering the step.
    if (m_busy || !m_dialog.IsModal() || m_next >= m_steps.size() || !m_failure.empty()) return;
    Step& step = m_steps[m_next];
    if (!m_started) Start(step);
    if (m_pid > 0) {
        bool ok = false;
        if (!HasEnded(m_pid, ok)) return;
        m_pid = -1;
        if (!ok) m_failure = "xdotool failed at \"" + step.what + "\"";
    }
    if (m_failure.empty() && !m_acted) {
        // Set before the action runs, so that later ticks polling the condition do not repeat it.
        m_acted = true;
        m_busy = true;
        if (step.act) step.act();
        m_busy = false;
    }
    const bool last = m_next + 1 == m_steps.size();
    // For the last step the condition is not even called: only the dialog's end or the deadline
    // finishes it.
    if (m_failure.empty() && (last || (step.until && !step.until()))) {
        if (wxGetLocalTimeMillis().GetValue() < m_deadline) return;
        const wxRect shown = m_dialog.GetScreenRect();
        const wxPoint mouse = wxGetMousePosition();
        m_failure = "timed out waiting after \"" + step.what + "\" (dialog at " + std::to_string(shown.x) + "," +
                    std::to_string(shown.y) + " " + std::to_string(shown.width) + "x" + std::to_string(shown.height) +
                    (m_dialog.IsShownOnScreen() ? ", shown" : ", not shown") + "; pointer at " +
                    std::to_string(mouse.x) + "," + std::to_string(mouse.y) + ")" +
                    (last ? ": the dialog did not end" : "");
    }
    if (!m_failure.empty()) {
        if (m_dialog.IsModal()) m_dialog.EndModal(wxID_ABORT);
        return;
    }
    ++m_next;
    m_started = m_acted = false;
    // Every step gets the full waiting time, counted from the end of the one before.
    m_deadline = wxGetLocalTimeMillis().GetValue() + talvix::test::kSlowWaitMs;
}

}  // namespace capturetest
