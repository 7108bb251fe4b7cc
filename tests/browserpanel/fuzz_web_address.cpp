// Page addresses: any text a page passes must parse or be refused, the
// user's values filled into an address must never change where it leads, and
// only the exact trusted origins are trusted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BrowserAddress.h"
#include "MyWebManager.h"
#include "WebUrlChecker.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/talvix-fuzz-origin-XXXXXX";
    if (mkdtemp(dir)) setenv("TALVIX_HOME", dir, 1);  // the settings list nothing
    MyWebManager::GetInstance()->SetLinks(
        {{"portal", "http://portal.example.org:8080/app"}, {"mail", "https://mail.example.org/"}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    WebOrigin before;
    size_t end = 0;
    const bool web = WebUrlChecker::Parse(text, &before, &end);
    // Values with every character that could end an authority.
    const wxString filled = BrowserAddress::FillPlaceholders(text, BrowserAddress::kPageCall, "a@b:1/",
                                                             "p#?\\@x.test", "k%2F", "s");
    WebOrigin after;
    if (web && (!WebUrlChecker::Parse(filled, &after) || !(after == before))) abort();
    if (!web && filled != text) abort();
    const bool trusted = WebUrlChecker::IsTrustedOrigin(text);
    const bool portal = before.scheme == "http" && before.host == "portal.example.org" && before.port == 8080;
    const bool mail = before.scheme == "https" && before.host == "mail.example.org" && before.port == 443;
    if (trusted != (web && (portal || mail))) abort();
    bool present = false;
    BrowserAddress::LabelOf(text, &present);
    const wxString number = BrowserAddress::DialNumber(text);
    for (wxUniChar c : number)
        if (!((c >= '0' && c <= '9') || c == '*' || c == '#' || c == '+')) abort();
    return 0;
}
