#pragma once
// The single-sign-on hand-off "SSLConfig.ini" (section "ssl": username,
// sessionkey, serverip, serverport) in the per-user runtime folder. A file
// that is not a plain file of ours, private to us, reads as empty.
#include <wx/string.h>

class wxIniFileEx;

/// The process-wide hand-off object, created from the file on first use;
/// `reload` reads the file afresh.
wxIniFileEx& OpenSslConfig(bool reload);
/// The hand-off's path ("" when the runtime folder cannot be had).
wxString SslConfigPath();

/// From now on the user name and session key live in memory only.
void SetSslConfigInMemory(bool inMemory);

void SetSslUserName(const wxString& value);
void SetSslSessionKey(const wxString& value);
void SetSslServerIp(const wxString& value);
void SetSslServerPort(const wxString& value);

wxString GetSslUserName();
wxString GetSslSessionKey();
wxString GetSslServerIp();
wxString GetSslServerPort();

/// The four values of the hand-off from one reading of the file (or from
/// memory in memory-only mode); `fromFile` tells which.
struct SslHandOff {
    wxString userName, sessionKey, serverIp, serverPort;
    bool fromFile = false;
};
SslHandOff LoadSslHandOff();

/// Saves the hand-off (empty `path`: its own file); nothing in memory-only mode.
void SaveSslConfig(const wxString& path);
