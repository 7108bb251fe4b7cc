#pragma once
// The login panel's reconnect logic: growing delays, backup servers, give-up.
#include <wx/string.h>

/// The counters and decisions of the reconnect after a failed or broken
/// connection. It owns no timer and no window: the login panel drives it
/// from its two timers and does what it asks through Host, so the logic runs
/// the same under a fake clock.
class ReconnectSupervisor {
public:
    static const int kBaseDelayMs = 5000;
    static const int kOutageDelayMs = 30000;
    static const int kSupervisorPeriodMs = 2000;
    static const int kCountdownPeriodMs = 1000;
    static const int kBackupFromAttempt = 5;
    static const int kGiveUpAtAttempt = 10;

    class Host {
    public:
        virtual ~Host() = default;
        virtual bool IsNetworkUp() = 0;
        /// Presence chosen for after sign-in (2: offline).
        virtual int GetNextPresence() = 0;
        /// Backup servers not yet tried.
        virtual int GetBackupCount() = 0;
        virtual void StartReconnectTimer() = 0;
        virtual void StopReconnectTimer() = 0;
        virtual void StartCountdownTimer() = 0;
        virtual void StopCountdownTimer() = 0;
        virtual bool IsCountdownRunning() = 0;
        /// Offline tray icon with `suffix` after the tip.
        virtual void ShowOfflineTip(const wxString& suffix) = 0;
        /// A sign-in to the configured server (DoLogin(false, false)).
        virtual void Attempt() = 0;
        /// Switches the use of backup servers; with `use`, takes the next one
        /// and signs in to it.
        virtual void UseNextBackupServer(bool use) = 0;
        /// Attempts used up: the message and the login page again.
        virtual void GiveUp() = 0;
    };

    explicit ReconnectSupervisor(Host& host) : m_host(host) {}

    // Starts and ends of a reconnect (the sign-in results).
    /// A connection lost with "loginfailed": the next delay begins.
    void OnLoginFailed();
    /// A signed-in session lost with "serverClosed": a normal reconnect.
    void OnServerClosed();
    void OnLoginSuccess();
    /// A sign-in error; true when a backup rotation took it (no message then).
    bool OnLoginError();
    /// A fresh sign-in request of the core (countdown ended, delay cleared).
    void OnFreshLogin();
    /// "logout": a pending countdown ends.
    void OnLogout();

    // Timer ticks.
    void OnCountdownTick();
    void OnSupervisorTick();

    /// Takes the next backup server and signs in, or ends the rotation.
    void NextBackupServer();

    /// The countdown text (see talvix::shell::FormatCountdown).
    wxString FormatCountdown();

    int delayMs = 0;
    int retryNumber = 1;
    int ticks = 0;
    int attempts = 0;
    bool backupPhase = false;
    bool networkSeenUp = true;
    bool backupRotation = false;

private:
    void StartDelay();
    void NormalTick();
    void BackupTick();

    Host& m_host;
};
