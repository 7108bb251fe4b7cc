#pragma once
// The login panel: account, password, options and the sign-in request.
#include <memory>

#include <wx/panel.h>
#include <wx/timer.h>

#include "ReconnectSupervisor.h"
#include "wxFlatMenu.h"

class DaxJabberJob;
class JabberEvent;
class NetworkMonitor;
class QBitmapButton;
class wxCheckBox;
class wxLinkText;
class wxTextCtrl;

/// The login fields and the sign-in request; its controls live on the login
/// window, the panel itself stays hidden and receives their events. It also
/// keeps the connect state and the reconnect after a failed or broken
/// connection, and answers the session's sign-in results.
class DAXLoginDlg : public wxPanel, private ReconnectSupervisor::Host {
public:
    enum { ID_LOGIN_BUTTON = 10090, ID_STATUS_BUTTON = 10091, ID_ACCOUNT = 10093, ID_PASSWORD = 10094,
           ID_AUTORUN = 10095, ID_COUNTDOWN_TIMER = 2007, ID_RECONNECT_TIMER = 2009 };
    enum { STATE_IDLE = 0, STATE_CONNECTING = 1, STATE_SIGNED_IN = 2 };

    DAXLoginDlg();
    DAXLoginDlg(wxWindow* parent, int id, const wxString& name, const wxPoint& pos, const wxSize& size, long style);
    ~DAXLoginDlg() override;

    /// Places the controls relative to `origin` (computed by the login window).
    void LayoutControls(const wxPoint& origin);
    const wxPoint& GetLayoutOrigin() const { return m_origin; }
    /// Starts or cancels a sign-in; false when nothing was started.
    bool DoLogin(bool interactive, bool fresh);
    /// Fills the fields from the first profile.
    void LoadProfile();
    void EnableInputs(bool enable);
    /// Takes the next backup server and signs in to it.
    void NextBackupServer();
    wxString FormatCountdown();

    // Sign-in results.
    void OnLoginSuccess(JabberEvent& event);
    void OnLoginError(JabberEvent& event);
    void OnConnectionLost(JabberEvent& event);
    /// The message records take lines again: a session ended because they
    /// did not ("unkept") signs in again.
    void StoreWorksAgain();
    void OnRelogin(JabberEvent& event);

    // Controls.
    void OnLoginButton(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnAutorunClicked(wxCommandEvent& event);
    void OnStatusButton(wxCommandEvent& event);
    void OnStatusMenu(wxCommandEvent& event);
    /// The presence chosen for the next sign-in (0 online, 1 away, 2 offline).
    int GetStatusChoice() const { return m_statusChoice; }
    void OnConfigChanged(wxCommandEvent& event);
    void OnCountdownTimer(wxTimerEvent& event);
    void OnReconnectTimer(wxTimerEvent& event);

    // Automation, single sign-on, cluster move and password change.
    bool TrySsoLogin(bool startSignIn);
    /// The server moves the session to the cluster server OrgUtil holds
    /// (none: the session signs out).
    void OnClusterCome(JabberEvent& event);
    /// The sign-in request towards a server of the cluster; false when nothing was started.
    bool ConnectCluster(const wxString& ip, const wxString& port);
    /// The server took a new password: the session and the profile follow.
    void OnCheckPassChanged(JabberEvent& event);
    void OnAtlLogin(wxCommandEvent& event);

    /// Replaces the network test (tests).
    void SetNetworkMonitor(std::unique_ptr<NetworkMonitor> monitor);

    int GetState() const { return m_state; }
    bool IsSignedInOnce() const { return m_signedInOnce; }
    ReconnectSupervisor& GetReconnect() { return m_reconnect; }
    wxTextCtrl* GetAccountText() const { return m_accountText; }
    wxTextCtrl* GetPasswordText() const { return m_passwordText; }
    wxCheckBox* GetRememberCheck() const { return m_rememberCheck; }
    wxCheckBox* GetAutoLoginCheck() const { return m_autoLoginCheck; }
    wxCheckBox* GetAutorunCheck() const { return m_autorunCheck; }
    QBitmapButton* GetLoginButton() const { return m_loginButton; }
    bool IsReconnectRunning() const { return m_reconnectTimer.IsRunning(); }
    bool IsCountdownRunning() override { return m_countdownTimer.IsRunning(); }

    /// Executable name of the conference program ended on "conflict" (a setting).
    static wxString ConferenceProgramName();

private:
    void CreateControls(wxWindow* parent);
    void SetStartValues();
    void RegisterEvents();
    void ShowMainLogin();
    void RewriteProfile(const wxString& account, const wxString& password);
    /// Notes a changed server choice (the organisation is fetched again); the choice.
    int ApplyServerChoice();
    /// The server address and port of choice `select` (1 local, 2 remote).
    void TakeServerAddress(int select);
    /// The three check boxes to the settings.
    void SaveLoginChecks();
    /// The password stored in the first profile (selecting it), decoded.
    wxString StoredPassword();

    // ReconnectSupervisor::Host
    bool IsNetworkUp() override;
    int GetNextPresence() override;
    int GetBackupCount() override;
    void StartReconnectTimer() override;
    void StopReconnectTimer() override;
    void StartCountdownTimer() override;
    void StopCountdownTimer() override;
    void ShowOfflineTip(const wxString& suffix) override;
    void Attempt() override;
    void UseNextBackupServer(bool use) override;
    void GiveUp() override;

    /// The password field's tooltip only while the field is empty.
    void UpdatePasswordHint();
    /// `text` with the cause of the last failure on a second line.
    wxString WithCause(const wxString& text) const;
    /// Without a tray host, the tray's tip goes to the wait page and, once per
    /// failure, to a desktop notification with its cause.
    void ShowTipWithoutTray(const wxString& tip);

    wxString m_serverIp;
    wxString m_serverPort;
    QBitmapButton* m_loginButton = nullptr;
    wxTextCtrl* m_accountText = nullptr;
    wxTextCtrl* m_passwordText = nullptr;
    wxCheckBox* m_autoLoginCheck = nullptr;
    wxLinkText* m_autoLoginLabel = nullptr;
    wxCheckBox* m_autorunCheck = nullptr;
    wxLinkText* m_autorunLabel = nullptr;
    wxCheckBox* m_rememberCheck = nullptr;
    wxLinkText* m_rememberLabel = nullptr;
    QBitmapButton* m_statusButton = nullptr;
    wxFlatMenu m_statusMenu;  // filled by the status button each time
    wxLinkText* m_accountLabel = nullptr;
    wxLinkText* m_passwordLabel = nullptr;
    wxLinkText* m_statusLabel = nullptr;
    DaxJabberJob* m_job = nullptr;
    int m_state = STATE_IDLE;
    bool m_signedInOnce = false;
    bool m_waitingForStore = false;  // the session ended "unkept": signs in again once the records work
    bool m_failureToTell = false;  // the next tip follows a failure the user has not heard of
    wxTimer m_countdownTimer;
    wxTimer m_reconnectTimer;
    ReconnectSupervisor m_reconnect{*this};
    int m_lastSelectServer = 0;
    wxString m_ssoUser;
    wxString m_ssoKey;
    bool m_ssoMode = false;
    wxString m_lastAccount;
    wxString m_lastPassword;
    int m_statusChoice = 0;
    std::unique_ptr<NetworkMonitor> m_network;
    wxPoint m_origin;

    wxDECLARE_DYNAMIC_CLASS(DAXLoginDlg);
};
