#include "BrowserAddress.h"

#include <gio/gio.h>

#include <cstring>
#include <wx/log.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "WebUrlChecker.h"

namespace {
const char kPasswordPlaceholder[] = "talvix_user_password";
const char kKeyPlaceholder[] = "talvix_user_key";

/// The address as an engine writes it: the characters it percent-encodes
/// (spaces, quotes, angle brackets, controls, non-ASCII and the like)
/// encoded, what is encoded already left alone, and "/" as the empty path.
wxString EngineForm(const wxString& address) {
    size_t rest = 0;
    if (!WebUrlChecker::Parse(address, nullptr, &rest)) return address;
    wxString tail = address.Mid(rest);
    if (tail.empty() || tail[0] == '?' || tail[0] == '#') tail.insert(0, "/");
    const wxScopedCharBuffer utf8 = tail.utf8_str();
    wxString out = address.Left(rest).Lower();
    for (size_t i = 0; i < utf8.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        if (c <= 0x20 || c >= 0x7f || std::strchr("\"<>`{}|\\^'", c)) out << wxString::Format("%%%02X", c);
        else out << static_cast<char>(c);
    }
    return out;
}

bool SameAddress(const wxString& a, const wxString& b) { return a == b || EngineForm(a) == EngineForm(b); }

bool IsHttps(const wxString& address) {
    WebOrigin origin;
    return WebUrlChecker::Parse(address, &origin) && origin.scheme == "https";
}
}  // namespace

wxString BrowserAddress::FillPlaceholders(const wxString& address, Use use) {
    return FillKeepingForm(address, use).address;
}

BrowserAddress::Filled BrowserAddress::FillKeepingForm(const wxString& address, Use use) {
    if (!WebUrlChecker::IsTrustedOrigin(address)) return Filled{address, address};
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    const wxString name = ParseName(job->GetMyJid());
    const wxString session = GetTalvixSession();
    wxString password = kPasswordPlaceholder, key = kKeyPlaceholder;
    // The password travels only encrypted: in clear it would reach every
    // proxy and server log on the way.
    if (IsHttps(address)) {
        password = job->GetMyPassWord();
        key = (use == kNavigate && IsEncryptUserPwd()) ? password : UrlEncode(password);
    }
    return Filled{FillPlaceholders(address, use, name, password, key, session),
                  FillPlaceholders(address, use, name, kPasswordPlaceholder, kKeyPlaceholder, session)};
}

wxString BrowserAddress::Shown(const wxString& visited, const Filled& filled) {
    if (filled.address == filled.kept || visited.empty()) return visited;
    return SameAddress(visited, filled.address) ? filled.kept : visited;
}

wxString BrowserAddress::FillPlaceholders(const wxString& address, Use use, const wxString& name,
                                          const wxString& password, const wxString& key, const wxString& session) {
    size_t rest = 0;
    if (!WebUrlChecker::Parse(address, nullptr, &rest)) return address;
    wxString head = address.Left(rest);
    wxString tail = address.Mid(rest);
    tail.Replace("talvix_user_name", name);
    if (use == kPageCall) tail.Replace("talvix_user_password", password);
    tail.Replace("talvix_user_key", key);
    if (use == kPageCall) tail.Replace("talvix_session_id", session);
    return head + tail;
}

wxString BrowserAddress::LabelOf(const wxString& address, bool* present) {
    const int at = address.Find("label_id=");
    if (present) *present = at != wxNOT_FOUND;
    if (at == wxNOT_FOUND) return wxString();
    return address.Mid(static_cast<size_t>(at) + 9).BeforeFirst('&');
}

wxString BrowserAddress::DialNumber(const wxString& text) {
    wxString out;
    for (wxUniChar c : text) {
        if ((c >= '0' && c <= '9') || c == '*' || c == '#') out += c;
        else if (c == '+' && out.empty()) out += c;
        else if (c == ' ' || c == '-' || c == '.' || c == '(' || c == ')') continue;
        else return wxString();
    }
    if (out.empty() || out == "+" || out.length() > 32) return wxString();
    return out;
}

bool BrowserAddress::OpenInDesktopBrowser(const wxString& url) {
    if (!WebUrlChecker::IsWebAddress(url)) return false;
    GError* error = nullptr;
    const wxScopedCharBuffer uri = url.utf8_str();
    const bool ok = g_app_info_launch_default_for_uri(uri.data(), nullptr, &error);
    if (error) {
        wxLogWarning("Cannot open the address in the desktop's browser: %s", wxString::FromUTF8(error->message));
        g_error_free(error);
    }
    return ok;
}
