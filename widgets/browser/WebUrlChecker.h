#pragma once
// The one check of where a web address leads, shared by every window that
// opens, loads or answers pages.
#include <wx/string.h>

/// Scheme, host and port of an http or https address.
struct WebOrigin {
    wxString scheme;  // "http" or "https"
    wxString host;    // lower case
    int port = 0;     // the scheme's default when the address names none
    bool operator==(const WebOrigin& o) const { return scheme == o.scheme && host == o.host && port == o.port; }
};

/// Decides which addresses are web pages, which come from the organisation's
/// own servers and which are the client's own local pages.
class WebUrlChecker {
public:
    /// Parses an http or https address. The authority ends at the first "/",
    /// "\", "?" or "#", as browsers read it. Addresses with control
    /// characters (tabs and line breaks too), hosts with anything but letters, digits, ".", "-"
    /// and "_" (or a bracketed IPv6 literal) and bad ports are refused.
    /// `authorityEnd` gets the index where path, query or fragment begin.
    static bool Parse(const wxString& url, WebOrigin* origin, size_t* authorityEnd = nullptr);
    /// Only http and https addresses may be opened for a page.
    static bool IsWebAddress(const wxString& url);
    /// The address's origin (scheme, host and port, exactly) is that of an
    /// address the signed-in server handed the client (its web links, label
    /// tabs, pushed web applications) or of one the settings list.
    static bool IsTrustedOrigin(const wxString& url);
    /// "about:blank" (documents the client writes itself) and files inside
    /// the install folder.
    static bool IsLocalPage(const wxString& url);
    /// A file URL of this machine naming a file inside `folder` (after its
    /// dots are resolved); false for any other address.
    static bool IsFileInFolder(const wxString& url, const wxString& folder);
    /// Pages the client's page calls answer.
    static bool IsBridgeAllowed(const wxString& url) { return IsTrustedOrigin(url) || IsLocalPage(url); }
};
