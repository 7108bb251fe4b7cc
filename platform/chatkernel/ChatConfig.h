#pragma once
// The IM core's settings, folders and stored-password helpers.
#include <cstdint>

#include <wx/string.h>

// ---- folders ------------------------------------------------------------

/// The application folder ($TALVIX_HOME, else $XDG_CONFIG_HOME/talvix), created
/// with mode 0700; no trailing separator.
wxString talGetAppFolder();
/// The folder of one account's data, `<app>/users/<escaped account>`; the
/// account text is escaped so that it names exactly one folder below users.
wxString talGetUserFolder(const wxString& account);
/// The escaped folder name of an account: letters, digits, '@', '-', '_' and
/// inner dots stay; every other byte becomes %XX.
wxString talEscapeFolderName(const wxString& account);
/// Per-session runtime folder ($XDG_RUNTIME_DIR/talvix, else /tmp/talvix-<uid>), 0700.
wxString talGetRuntimeFolder();
/// The settings file, `<app>/config/talvix.ini`.
wxString talGetConfigFile();

// ---- generic access (stored values, nothing more) ---------------------------

wxString GetConfig_(const wxString& section, const wxString& key, const wxString& defaultValue = wxEmptyString);
bool SetConfig_(const wxString& section, const wxString& key, const wxString& value);
int GetConfig_Int(const wxString& section, const wxString& key, int defaultValue);
bool SetConfig_Int(const wxString& section, const wxString& key, int value);
/// Removes a whole section with its keys; false when the file cannot be saved.
bool DeleteConfigSection(const wxString& section);

// ---- server -------------------------------------------------------------------

/// 1: the local server entry, 2: the remote one.
int GetConfig_SelectServer();
void SetConfig_SelectServer(int which);
wxString GetConfig_ServerIP();
void SetConfig_ServerIP(const wxString& ip);
wxString GetConfig_ServerPort();
void SetConfig_ServerPort(const wxString& port);
wxString GetConfig_RemoteServerIP();
void SetConfig_RemoteServerIP(const wxString& ip);
wxString GetConfig_RemoteServerPort();
void SetConfig_RemoteServerPort(const wxString& port);
/// XMPP domain of the accounts; empty: the server address is the domain.
wxString GetConfig_XmppDomain();
void SetConfig_XmppDomain(const wxString& domain);
/// Service addresses (";"-separated JIDs) besides the domain that may send plug-in IQs.
wxString GetConfig_ServiceJids();
void SetConfig_ServiceJids(const wxString& jids);
/// A PEM file of CAs trusted besides the system's.
wxString GetConfig_CAFile();
void SetConfig_CAFile(const wxString& path);
/// Web addresses (";"-separated) whose exact origins get the page bridge
/// besides those the server hands the client.
wxString GetConfig_TrustedWebOrigins();
void SetConfig_TrustedWebOrigins(const wxString& addresses);
/// Sign in without TLS; honoured for loopback server addresses only.
bool GetConfig_AllowPlainStream();
void SetConfig_AllowPlainStream(bool allow);

/// The backup-server list, "ip:port;ip:port".
wxString GetConfig_BackupServerAddr();
void SetConfig_BackupServerList(const wxString& list);
/// The backup server the next sign-in uses while backup servers are in use.
void SetConfig_SetBackupServerAddr(const wxString& ip, const wxString& port);
wxString GetConfig_CurrentBackupServerIP();
wxString GetConfig_CurrentBackupServerPort();
void SetConfig_SetUseBackupServer(bool use);
bool GetConfig_UseBackupServer();
bool GetConfig_RegetOrg();
void SetConfig_RegetOrg(bool reget);

// ---- login and windows -------------------------------------------------------

int GetConfig_UserAutoLogin();
void SetConfig_UserAutoLogin(int value);
bool GetConfig_SavePassWord();
void SetConfig_SavePassWord(bool save);
bool GetConfig_SystemAutoRun();
void SetConfig_SystemAutoRun(bool run);
bool GetConfig_MainFrmAlwaysStaytop();
bool GetConfig_MainFrmAutoHide();
bool GetConfig_ShowTipWhenCloseMainFrm();
/// The remembered answer to the close question: 0 ask, 1 minimise, 2 quit.
/// Non-zero also lets the menu's exit quit without asking.
int GetTalQuitConfim();
void SetTalQuitConfim(int choice);
/// Whether the MSN account signs in with the client (off by default).
bool GetMsnAutoLog();
void SetMsnAutoLog(bool on);
/// The choice made the last time the close question was answered (preselects it).
int GetTalLastSelectQuit();
void SetTalLastSelectQuit(int choice);
/// Where received files go; relative paths count from the application
/// folder. Default: the desktop's download folder.
wxString GetDownFilePath();
void SetDownFilePath(const wxString& path);
/// The largest file another client may offer by stream initiation, in
/// bytes ("file"/"StreamMaxBytes"; default and for a value that is no
/// positive number: 2 GiB).
int64_t GetStreamFileMaxBytes();
/// How long such a sender may send nothing before the transfer ends, in
/// seconds ("file"/"StreamStallSeconds"; default and for a value that is no
/// number from 1 to 86400: 60).
int GetStreamFileStallSeconds();

// ---- stored passwords -------------------------------------------------------

/// Reversible encoding of a password kept in a profile (not protection: the
/// profile file never holds it, see Dax_xml_Configfile).
wxString LoginEncode(const wxString& password);
/// Reverses LoginEncode; a text that is not in that form reads as empty.
wxString LoginDecode(const wxString& encoded);
/// Whether profiles keep user passwords in the encrypted field (no: the
/// secret store protects both fields alike).
bool IsEncryptUserPwd();
