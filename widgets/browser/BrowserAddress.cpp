#include "BrowserAddress.h"

#include <gio/gio.h>
#include <wx/log.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "WebUrlChecker.h"

namespace {
const char kPasswordPlaceholder[] = "talvix_user_password";
const char kKeyPlaceholder[] = "talvix_user_key";

bool IsHttps(const wxString& address) {
    WebOrigin origin;
    return WebUrlChecker::Parse(address, &origin) && origin.scheme == "https";
}
}  // namespace

wxString BrowserAddress::FillPlaceholders(const wxString& address, Use use) {
    if (!WebUrlChecker::IsTrustedOrigin(address)) return address;
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    wxString password = kPasswordPlaceholder, key = kKeyPlaceholder;
    // The password travels only encrypted: in clear it would reach every
    // proxy and server log on the way.
    if (IsHttps(address)) {
        password = job->GetMyPassWord();
        key = (use == kNavigate && IsEncryptUserPwd()) ? password : UrlEncode(password);
    }
    return FillPlaceholders(address, use, ParseName(job->GetMyJid()), password, key, GetTalvixSession());
}

wxString BrowserAddress::WithoutPassword(const wxString& address) {
    const wxString password = DaxJabberJob::GetInstance()->GetMyPassWord();
    size_t rest = 0;
    if (password.empty() || !WebUrlChecker::Parse(address, nullptr, &rest)) return address;
    wxString tail = address.Mid(rest);
    tail.Replace(UrlEncode(password), kPasswordPlaceholder);
    tail.Replace(password, kPasswordPlaceholder);
    return address.Left(rest) + tail;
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
