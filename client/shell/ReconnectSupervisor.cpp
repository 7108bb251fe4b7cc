/*
 * Decides when and where to sign in again after a lost connection. A loss enters StartDelay, the
 * countdown tick shrinks delayMs, and the supervisor tick picks NormalTick for the configured
 * server or BackupTick for the backup ones. The counters carry the state between these calls, so
 * what a tick does depends on which sign-in result was reported before it.
 */
#include "ReconnectSupervisor.h"

#include <wx/intl.h>

#include "SignInRules.h"

wxString ReconnectSupervisor::FormatCountdown() {
    return talvix::shell::FormatCountdown(delayMs);
}

void ReconnectSupervisor::StartDelay() {
    // retryNumber grows by one with each normal attempt, so with the network up the waits before
    // attempts one to five are 5, 10, 15, 20 and 25 seconds.
    delayMs = retryNumber * kBaseDelayMs;
    m_host.ShowOfflineTip(FormatCountdown());
    backupRotation = false;
    ticks = 0;
    networkSeenUp = true;
    m_host.StartReconnectTimer();
    if (!m_host.IsCountdownRunning()) m_host.StartCountdownTimer();
}

void ReconnectSupervisor::OnLoginFailed() {
    StartDelay();
}

void ReconnectSupervisor::OnServerClosed() {
    // A broken session reconnects like a failed attempt: growing delays
    // first, backup servers from the fifth attempt. (Entering the backup
    // phase with no attempts counted would never attempt at all.)
    if (attempts < kBackupFromAttempt) backupPhase = false;
    StartDelay();
}

void ReconnectSupervisor::OnLoginSuccess() {
    m_host.StopCountdownTimer();
    m_host.StopReconnectTimer();
    // backupPhase may still be true here; with attempts at 0, the next supervisor tick or
    // OnServerClosed clears it.
    attempts = 0;
    retryNumber = 1;
    delayMs = 0;
    backupRotation = false;
}

bool ReconnectSupervisor::OnLoginError() {
    attempts = 0;
    if (!backupRotation) return false;
    NextBackupServer();
    return true;
}

void ReconnectSupervisor::OnFreshLogin() {
    m_host.StopCountdownTimer();
    delayMs = 0;
}

void ReconnectSupervisor::OnLogout() {
    m_host.StopCountdownTimer();
}

void ReconnectSupervisor::OnCountdownTick() {
    delayMs -= kCountdownPeriodMs;
    m_host.ShowOfflineTip(FormatCountdown());
}

void ReconnectSupervisor::OnSupervisorTick() {
    // The backup phase acts from the fifth attempt on; with fewer attempts
    // (a success in between reset them) the normal reconnect runs again.
    if (backupPhase && attempts < kBackupFromAttempt) backupPhase = false;
    if (backupPhase)
        BackupTick();
    else
        NormalTick();
}

void ReconnectSupervisor::NormalTick() {
    if (m_host.GetNextPresence() == 2) {
        m_host.StopReconnectTimer();
        retryNumber = 1;
        ticks = 0;
        attempts = 0;
        return;
    }
    if (!m_host.IsNetworkUp()) {
        retryNumber = 1;
        ticks = 0;
        // Only the first tick of an outage sets the delay. The cleared flag also makes the first
        // tick with the network back attempt at once.
        if (networkSeenUp) {
            delayMs = kOutageDelayMs;
            networkSeenUp = false;
        }
        return;
    }
    // delayMs is being counted down meanwhile, so this holds only near its end. From 5000, with a
    // supervisor tick every 2 seconds: at 4 seconds ticks is 1 against 500, at 6 seconds it is 2
    // against -500 and the attempt starts.
    if (ticks >= delayMs / 2 || !networkSeenUp) {
        attempts += 1;
        retryNumber += 1;
        m_host.StopReconnectTimer();
        ticks = 0;
        m_host.ShowOfflineTip(_(" is reconnectting......"));
        m_host.StopCountdownTimer();
        m_host.Attempt();
        if (attempts >= kBackupFromAttempt) {
            delayMs = kBaseDelayMs;
            retryNumber = 1;
            backupPhase = true;
        }
    }
    ticks += 1;
}

void ReconnectSupervisor::BackupTick() {
    if (!m_host.IsNetworkUp()) {
        delayMs = kBaseDelayMs;
        backupPhase = false;
        retryNumber = 1;
        ticks = 0;
        attempts = 0;
        return;
    }
    m_host.StopReconnectTimer();
    // The phase begins with attempts at 5 and each backup sign-in started below adds one, so the
    // limit of 10 leaves room for five.
    if (attempts >= kGiveUpAtAttempt || m_host.GetBackupCount() == 0) {
        retryNumber = 1;
        attempts = 0;
        ticks = 0;
        backupPhase = false;
        networkSeenUp = true;
        m_host.UseNextBackupServer(false);
        m_host.GiveUp();
        return;
    }
    backupRotation = true;
    retryNumber += 1;
    NextBackupServer();
    // Read again because NextBackupServer clears it when no server is left; such a call must not
    // count as an attempt.
    if (backupRotation) {
        attempts += 1;
    } else {
        retryNumber = 1;
        attempts = 0;
        backupPhase = false;
        networkSeenUp = true;
        delayMs = kBaseDelayMs;
    }
}

void ReconnectSupervisor::NextBackupServer() {
    if (m_host.GetBackupCount() <= 0) {
        m_host.UseNextBackupServer(false);
        backupRotation = false;
        return;
    }
    m_host.UseNextBackupServer(true);
}
