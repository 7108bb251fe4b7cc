/*
 * Reads and writes the proxy settings in one configuration section and builds from them the
 * parameters for a sign-in. The SOCKS5 and HTTP proxies have separate entries, so switching the
 * mode keeps both sets. Passwords take a detour through the secret store in both directions, while
 * the other values are stored as given.
 */
#include "ProxyConfig.h"

#include "ChatConfig.h"
#include "JabberSession.h"
#include "SecretStore.h"

namespace {

// Names both the configuration section and the secret store's section; changing it would lose
// sight of the settings already saved.
constexpr char kProxy[] = "proxy";

// The file holds what the secret store answers: a keyring marker or the
// protected form, never the password itself.
wxString LoadPassword(const char* key) { return chatkernel::LoadSecret(kProxy, key, GetConfig_(kProxy, key)); }
// Must use the same section and key as LoadPassword, since the entry written here is what that
// function hands back to the store.
void StorePassword(const char* key, const wxString& password) {
    SetConfig_(kProxy, key, chatkernel::StoreSecret(kProxy, key, password));
}

}  // namespace

// A missing entry counts as 0, no proxy.
int GetConfig_Proxy() { return GetConfig_Int(kProxy, "Proxy", 0); }
void SetConfig_Proxy(int mode) { SetConfig_Int(kProxy, "Proxy", mode); }

wxString GetConfig_ProxyServerIP() { return GetConfig_(kProxy, "ProxyServerIP"); }
void SetConfig_ProxyServerIP(const wxString& address) { SetConfig_(kProxy, "ProxyServerIP", address); }
wxString GetConfig_ProxyServerPort() { return GetConfig_(kProxy, "ProxyServerPort"); }
void SetConfig_ProxyServerPort(const wxString& port) { SetConfig_(kProxy, "ProxyServerPort", port); }
wxString GetConfig_ProxyUserName() { return GetConfig_(kProxy, "ProxyUserName"); }
void SetConfig_ProxyUserName(const wxString& name) { SetConfig_(kProxy, "ProxyUserName", name); }
wxString GetConfig_ProxyPass() { return LoadPassword("ProxyPass"); }
void SetConfig_ProxyPass(const wxString& password) { StorePassword("ProxyPass", password); }

// These entries differ from the SOCKS5 ones only by the Http prefix in the key.
wxString GetConfig_Http_ProxyServerIP() { return GetConfig_(kProxy, "HttpProxyServerIP"); }
void SetConfig_Http_ProxyServerIP(const wxString& address) { SetConfig_(kProxy, "HttpProxyServerIP", address); }
wxString GetConfig_Http_ProxyServerPort() { return GetConfig_(kProxy, "HttpProxyServerPort"); }
void SetConfig_Http_ProxyServerPort(const wxString& port) { SetConfig_(kProxy, "HttpProxyServerPort", port); }
wxString GetConfig_Http_ProxyUserName() { return GetConfig_(kProxy, "HttpProxyUserName"); }
void SetConfig_Http_ProxyUserName(const wxString& name) { SetConfig_(kProxy, "HttpProxyUserName", name); }
wxString GetConfig_Http_ProxyPass() { return LoadPassword("HttpProxyPass"); }
void SetConfig_Http_ProxyPass(const wxString& password) { StorePassword("HttpProxyPass", password); }

// Resets the output first, so after false it holds the defaults and no half-filled proxy.
bool ProxyParamsFromConfig(chatkernel::ProxyParams* proxy) {
    *proxy = chatkernel::ProxyParams();
    const int mode = GetConfig_Proxy();
    // Any mode other than the two known ones, not just 0, means a direct connection and counts as
    // success.
    if (mode != chatkernel::ProxyParams::Http && mode != chatkernel::ProxyParams::Socks5) return true;
    const bool http = mode == chatkernel::ProxyParams::Http;
    const wxString host = http ? GetConfig_Http_ProxyServerIP() : GetConfig_ProxyServerIP();
    const wxString port = http ? GetConfig_Http_ProxyServerPort() : GetConfig_ProxyServerPort();
    long portNumber = 0;
    // The port is kept as text and checked only here: "1080" passes, while "", "80a", "0" and
    // "70000" make the result false.
    if (host.empty() || !port.ToLong(&portNumber) || portNumber < 1 || portNumber > 65535) return false;
    proxy->mode = static_cast<chatkernel::ProxyParams::Mode>(mode);
    proxy->host = host.utf8_string();
    proxy->port = static_cast<int>(portNumber);
    // User name and password are not checked; empty ones are passed on as empty strings.
    proxy->user = (http ? GetConfig_Http_ProxyUserName() : GetConfig_ProxyUserName()).utf8_string();
    proxy->password = (http ? GetConfig_Http_ProxyPass() : GetConfig_ProxyPass()).utf8_string();
    return true;
}
