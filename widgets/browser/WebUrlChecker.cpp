/*
 * Splits web addresses into origin and remainder, and decides from that whether an address is
 * trusted; file addresses are judged by the folder they lie in. Parse is the base of the web
 * checks: IsWebAddress asks whether it succeeds, and IsTrustedOrigin compares its result with the
 * origins of known addresses. Any address that cannot be parsed is refused, so a failure never
 * grants trust.
 */
#include "WebUrlChecker.h"

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/uri.h>

#include "ChatConfig.h"
#include "FoundationFiles.h"
#include "MyWebManager.h"

namespace {

bool IsHostChar(wxUniChar c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

// Browsers drop tabs and line breaks anywhere in an address: refuse them.
bool HasControl(const wxString& s) {
    for (wxUniChar c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

bool ParsePort(const wxString& text, int* port) {
    // The limit of five characters keeps the sum small before the range check. An empty port, as
    // in "host:", is refused, and `port` is written only on success.
    if (text.empty() || text.length() > 5) return false;
    long v = 0;
    for (wxUniChar c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > 65535) return false;
    *port = static_cast<int>(v);
    return true;
}

}  // namespace

bool WebUrlChecker::Parse(const wxString& url, WebOrigin* origin, size_t* authorityEnd) {
    if (url.empty() || HasControl(url)) return false;
    const int colon = url.Find(':');
    if (colon <= 0) return false;
    const wxString scheme = url.Left(colon).Lower();
    if (scheme != "http" && scheme != "https") return false;
    const size_t start = static_cast<size_t>(colon) + 1;
    if (url.Mid(start, 2) != "//") return false;
    const size_t authStart = start + 2;
    // Scanning stops at the first delimiter, so an "@" in the path or query cannot be taken for
    // the end of user info.
    size_t end = authStart;
    while (end < url.length()) {
        const wxUniChar c = url[end];
        if (c == '/' || c == '\\' || c == '?' || c == '#') break;
        ++end;
    }
    wxString authority = url.Mid(authStart, end - authStart);
    const int at = authority.Find('@', true);
    if (at != wxNOT_FOUND) authority = authority.Mid(at + 1);  // user info is not the host
    wxString host = authority;
    int port = scheme == "https" ? 443 : 80;
    // A bracketed literal contains colons of its own, so the port is looked for after the "]":
    // "[::1]:8080" gives host "[::1]" and port 8080.
    if (authority.StartsWith("[")) {
        const int close = authority.Find(']');
        if (close == wxNOT_FOUND) return false;
        host = authority.Left(close + 1).Lower();
        const wxString rest = authority.Mid(close + 1);
        if (!rest.empty() && (!rest.StartsWith(":") || !ParsePort(rest.Mid(1), &port))) return false;
        for (wxUniChar c : host.Mid(1, host.length() - 2))
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == ':' || c == '.')) return false;
    } else {
        const int pc = authority.Find(':', true);
        if (pc != wxNOT_FOUND) {
            host = authority.Left(pc);
            if (!ParsePort(authority.Mid(pc + 1), &port)) return false;
        }
        // Lower case must come before the character test, because IsHostChar accepts no capitals.
        host.MakeLower();
        for (wxUniChar c : host)
            if (!IsHostChar(c)) return false;
    }
    if (host.empty() || host == "[]") return false;
    // The outputs are written after the last check, so a refused address leaves the caller's
    // values as they were.
    if (origin) {
        origin->scheme = scheme;
        origin->host = host;
        origin->port = port;
    }
    if (authorityEnd) *authorityEnd = end;
    return true;
}

bool WebUrlChecker::IsWebAddress(const wxString& url) { return Parse(url, nullptr); }

bool WebUrlChecker::IsTrustedOrigin(const wxString& url) {
    WebOrigin o;
    if (!Parse(url, &o)) return false;
    auto same = [&o](const wxString& address) {
        WebOrigin t;
        return Parse(address, &t) && t == o;
    };
    const MyWebManager* web = MyWebManager::GetInstance();
    for (const auto& link : web->GetLinks())
        if (same(link.second)) return true;
    for (const wxString& address : web->GetServerAddresses())
        if (same(address)) return true;
    for (const wxString& address : wxSplit(GetConfig_TrustedWebOrigins(), ';', 0))
        if (same(address.Strip(wxString::both))) return true;
    return false;
}

bool WebUrlChecker::IsLocalPage(const wxString& url) {
    return url == "about:blank" || IsFileInFolder(url, daxfoundation::GetInstallFolder());
}

bool WebUrlChecker::IsFileInFolder(const wxString& url, const wxString& within) {
    if (!url.StartsWith("file://") || HasControl(url) || within.empty()) return false;
    wxString path = url.Mid(7);
    if (!path.StartsWith("/")) return false;  // a host part: not this machine's file
    path = path.BeforeFirst('?').BeforeFirst('#');
    // Unescaping follows the cut at "?" and "#", so a file name containing "%23" is kept whole. It
    // precedes Normalize, so escaped dots are resolved too.
    path = wxURI::Unescape(path);
    if (path.Find(wxUniChar(0)) != wxNOT_FOUND) return false;
    wxFileName file(path);
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    // The trailing separator matters to the prefix test below: without it "/opt/app" would also
    // accept "/opt/apple/x".
    wxString folder = wxFileName::DirName(within).GetPath(wxPATH_GET_SEPARATOR);
    wxFileName dir = wxFileName::DirName(folder);
    dir.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    folder = dir.GetPath(wxPATH_GET_SEPARATOR);
    // Both paths have had their dots resolved by now, so "/opt/app/../x" is compared as "/opt/x"
    // and fails for "/opt/app/".
    return file.GetFullPath().StartsWith(folder);
}
