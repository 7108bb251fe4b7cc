#pragma once
// Small pure rules of the sign-in road, kept apart so they can be tested alone.
#include <sys/types.h>

#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

namespace talvix::shell {

/// The account as the profile, the server and the guard see it: "@" written "\40".
wxString EscapeAccount(const wxString& account);
/// Reverses EscapeAccount.
wxString UnescapeAccount(const wxString& account);

/// The single-sign-in key of one account on one server: its address and port,
/// and for a loopback address the network namespace too (another namespace's
/// loopback is another machine's). The parts are joined with a separator that
/// none can hold, so "ab"+"c" and "a"+"bc" never meet.
wxString SignInGuardKey(const wxString& escapedAccount, const wxString& serverAddress, const wxString& serverPort);
/// The lock file's name for a key: a fixed-length digest, safe as a file name.
wxString SignInGuardFileName(const wxString& key);

/// " will reconnect after %2d:%2d" for the remaining delay; a negative delay
/// is first set to 0 (the caller's value too).
wxString FormatCountdown(int& delayMs);

/// Where a remembered window position lands on a display: pulled back inside
/// with a 5-pixel margin. (-1000, -1000) means "none" and comes back unchanged.
wxPoint ClampRemainPos(const wxPoint& remembered, const wxSize& window, const wxSize& display);

/// The idle watch's settings, minutes; a negative time switches its test off.
struct IdleSettings {
    bool autoAway = false;
    int awayMinutes = 5;
    bool autoLock = false;
    int lockMinutes = 10;
    bool awayAutoBack = true;
};

/// One tick of the idle watch: what it reads and what it decides.
struct IdleTick {
    long now = 0;
    bool moved = false;
    int presence = 2;  // own presence type, 2 when none
    bool isAutoAway = false;
    long lastMoveTime = 0;
    long lastMoveTimeLock = 0;
};
struct IdleDecision {
    bool setAway = false;
    bool setAvailable = false;
    bool lock = false;
    bool isAutoAway = false;
    long lastMoveTime = 0;
    long lastMoveTimeLock = 0;
};
/// Decides one idle-watch tick (moved ticks have already updated the times).
IdleDecision DecideIdle(const IdleTick& tick, const IdleSettings& settings);

/// Pids of the processes of user `uid`, other than `self`, whose executable
/// name is exactly `name` (no shortening of either name).
std::vector<pid_t> FindProcessesByExactName(const wxString& name, uid_t uid, pid_t self,
                                            const wxString& procRoot = "/proc");
/// Ends those processes (SIGTERM); answers how many were signalled.
int EndProcessesByExactName(const wxString& name);

}  // namespace talvix::shell
