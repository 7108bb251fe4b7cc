#pragma once
// The IM core's proxy settings: which proxy a sign-in goes through, and the
// addresses and credentials of the SOCKS5 and HTTP proxies. Passwords are
// kept in the secret store, never in the settings file in clear.
#include <wx/string.h>

namespace chatkernel {
struct ProxyParams;
}

/// 0: no proxy, 1: HTTP proxy (CONNECT), 2: SOCKS5 proxy.
int GetConfig_Proxy();
void SetConfig_Proxy(int mode);

// The SOCKS5 proxy.
wxString GetConfig_ProxyServerIP();
void SetConfig_ProxyServerIP(const wxString& address);
wxString GetConfig_ProxyServerPort();
void SetConfig_ProxyServerPort(const wxString& port);
wxString GetConfig_ProxyUserName();
void SetConfig_ProxyUserName(const wxString& name);
wxString GetConfig_ProxyPass();
void SetConfig_ProxyPass(const wxString& password);

// The HTTP proxy.
wxString GetConfig_Http_ProxyServerIP();
void SetConfig_Http_ProxyServerIP(const wxString& address);
wxString GetConfig_Http_ProxyServerPort();
void SetConfig_Http_ProxyServerPort(const wxString& port);
wxString GetConfig_Http_ProxyUserName();
void SetConfig_Http_ProxyUserName(const wxString& name);
wxString GetConfig_Http_ProxyPass();
void SetConfig_Http_ProxyPass(const wxString& password);

/// The proxy of the next sign-in as the settings give it. False when the
/// selected proxy's address is empty or its port is not 1..65535.
bool ProxyParamsFromConfig(chatkernel::ProxyParams* proxy);
