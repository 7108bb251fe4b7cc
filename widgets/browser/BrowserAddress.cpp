/*
 * Puts the signed-in user's values into web addresses, works out which form of an address may be
 * shown, and reduces page text to a label or dial number. FillKeepingForm checks the origin,
 * collects the values and runs the six-argument FillPlaceholders twice, once with the secrets and
 * once with their placeholders. Shown later needs that same pair to recognise the visited address,
 * so a caller keeps the Filled result for as long as the page may report addresses.
 */
#include "BrowserAddress.h"

#include <gio/gio.h>

#include <wx/log.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "WebAddressForm.h"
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
    return FillKeepingForm(address, use).address;
}

BrowserAddress::Filled BrowserAddress::FillKeepingForm(const wxString& address, Use use) {
    // Equal forms tell Shown that nothing was filled in, so it returns the visited address
    // untouched.
    if (!WebUrlChecker::IsTrustedOrigin(address)) return Filled{address, address};
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    const wxString name = ParseName(job->GetMyJid());
    const wxString session = GetTalvixSession();
    // Each placeholder starts as its own replacement, so for an http address the later Replace
    // calls leave that text as it was.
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
    if (ComparableWebAddress(visited) != ComparableWebAddress(filled.address)) return visited;
    // The same document: a fragment the page moved to since is shown after
    // the kept form, whose own fragment (it may hold the password) goes.
    if (SameWebAddressFragment(visited, filled.address)) return filled.kept;
    const wxString fragment = WebAddressFragment(visited);
    // With a kept form ending in "#one" and a visited address ending in "#two", the result ends in
    // "#two"; an empty fragment adds no "#".
    return filled.kept.BeforeFirst('#') + (fragment.empty() ? wxString() : "#" + fragment);
}

wxString BrowserAddress::FillPlaceholders(const wxString& address, Use use, const wxString& name,
                                          const wxString& password, const wxString& key, const wxString& session) {
    size_t rest = 0;
    // The index `rest` splits the address after its authority, so the replacements below touch
    // only path, query and fragment.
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
    // The 9 is the length of "label_id=".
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
    // A number longer than 32 characters is refused whole, not cut, since a shortened one would
    // reach somebody else.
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
